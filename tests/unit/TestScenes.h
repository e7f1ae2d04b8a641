// Scenes for exercising the application's playlist, flight and key routing.
#ifndef DEMO3D_TESTS_TEST_SCENES_H
#define DEMO3D_TESTS_TEST_SCENES_H

#include <cstdint>
#include <vector>

#include "DemoApp.h"
#include "PtrList.h"
#include "Scene.h"

class CountingScene : public Scene {
public:
    bool Init() override
    {
        ++inits;
        initialised = true;
        return initResult;
    }
    void Release() override
    {
        ++releases;
        initialised = false;
    }
    void Draw() override
    {
        ++draws;
        offsetsSeen.push_back(offset);
        Scene::Draw();
    }
    bool HandleKey(uint32_t key) override
    {
        keys.push_back(key);
        return false;
    }

    int inits = 0;
    int releases = 0;
    int draws = 0;
    bool initialised = false;
    bool initResult = true;
    std::vector<Vector3> offsetsSeen;
    std::vector<uint32_t> keys;
};

// Replaces the application's playlist with the given scenes (owned by the application
// from here on) and starts the first, as BuildPlaylist does.
inline void InstallPlaylist(DemoApp& app, const std::vector<Scene*>& scenes)
{
    if (app.currentScene != nullptr) {
        app.currentScene->Release();
    }
    if (app.playlist != nullptr) {
        for (PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next) {
            delete static_cast<Scene*>(cell->object);
        }
        delete app.playlist;
    }
    app.playlist = new PtrList();
    for (Scene* scene : scenes) {
        app.playlist->Append(scene);
    }
    app.currentScene = nullptr;
    app.NextScene();
}

// Position of the current scene in the playlist, or -1.
inline int CurrentSceneIndex(const DemoApp& app)
{
    int index = 0;
    for (PtrListNode* cell = app.playlist->First(); cell != nullptr; cell = cell->next, ++index) {
        if (cell->object == app.currentScene) {
            return index;
        }
    }
    return -1;
}

#endif
