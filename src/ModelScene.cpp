#include "ModelScene.h"

#include <new>

#include "GraphicsApi.h"
#include "LitSolidState.h"
#include "MeshModel.h"
#include "Node.h"
#include "SpinNode.h"

namespace {

constexpr Fixed kLightGrey = 0xCCCC;       // about 0.8
constexpr Fixed kLightX = 0x4B00000;       // 1200.0
constexpr Fixed kLightYZ = 0x2580000;      // 600.0
constexpr Fixed kModelLift = 0x280000;     // 40.0
constexpr Fixed kModelDistance = -0x1900000;  // -400.0
constexpr int16_t kSolid = 1;

}  // namespace

ModelScene::ModelScene()
    : Scene(),
      lightColor{kLightGrey, kLightGrey, kLightGrey, kLightGrey},
      lightPosition{kLightX, kLightYZ, kLightYZ, 0}
{
}

ModelScene::~ModelScene() { ModelScene::Release(); }

bool ModelScene::Init()
{
    // A second Init without a Release in between starts afresh rather than leaking.
    DeleteTree(root);
    Node* node = new (std::nothrow) Node();
    if (node == nullptr || node->children == nullptr) {
        delete node;
        return false;
    }
    MeshModel* model = new (std::nothrow) MeshModel(0, 0, 0, 0, 0, 0, kSolid);
    // A model without its mesh tables would draw nothing: that is no spacecraft.
    if (model == nullptr || model->mesh == nullptr) {
        delete model;
        delete node;
        return false;
    }
    model->color[0] = 0;
    model->color[1] = kFixedOne;
    model->color[2] = 0;

    SpinNode* spin = new (std::nothrow) SpinNode(1, 1, 1);
    if (spin == nullptr || spin->children == nullptr) {
        delete spin;
        delete model;
        delete node;
        return false;
    }
    if (spin->AddChild(model) == nullptr) {
        delete spin;
        delete model;
        delete node;
        return false;
    }
    // From here the spin node owns the model.
    if (node->AddChild(spin) == nullptr) {
        delete spin;
        delete node;
        return false;
    }
    root = node;

    return EnterLitSolidState();
}

void ModelScene::Release()
{
    DeleteTree(root);
    LeaveLitSolidState();
}

void ModelScene::Draw()
{
    // Set before the scene's own transformations, so the light stays with the viewer
    // while the model turns.
    glLightxv(GL_LIGHT1, GL_DIFFUSE, lightColor);
    glLightxv(GL_LIGHT1, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT1);

    glPushMatrix();
    glLoadIdentity();
    Scene::Draw();
    glTranslatex(0, kModelLift, kModelDistance);
    if (root != nullptr) {
        root->Draw();
    }
    glDisable(GL_LIGHT1);
    glPopMatrix();
}
