#include "Scene.h"

#include "GraphicsApi.h"
#include "Platform.h"

Scene::Scene() : offset(), root(nullptr) {}

Scene::~Scene() {}

bool Scene::Init() { return true; }

void Scene::Release() {}

void Scene::Draw()
{
    if (offset.x != 0 || offset.y != 0 || offset.z != 0) {
        glTranslatex(offset.x, offset.y, offset.z);
    }
}

bool Scene::HandleKey(uint32_t) { return false; }

Fixed Scene::Random(int32_t n)
{
    int32_t word = Platform::RandomWord();
    int32_t value = word;
    if (n > 0) {
        // The remainder keeps the word's sign, so it lies in -n..n. n + 1 is taken
        // unsigned: for the largest n it does not fit a signed word.
        const uint32_t modulus = static_cast<uint32_t>(n) + 1u;
        const uint32_t magnitude = word < 0 ? 0u - static_cast<uint32_t>(word) : static_cast<uint32_t>(word);
        const uint32_t remainder = magnitude % modulus;
        const uint32_t signedRemainder = word < 0 ? 0u - remainder : remainder;
        value = static_cast<int32_t>(signedRemainder << 16);
    }
    // The most negative word has no positive counterpart and comes back unchanged.
    return value < 0 ? static_cast<Fixed>(0u - static_cast<uint32_t>(value)) : value;
}

Fixed Scene::RandomSigned(bool negate)
{
    int32_t word = Platform::RandomWord();
    Fixed fraction = word & 0xFFFF;
    if (negate && (word & 1) != 0) {
        return -fraction;
    }
    return fraction;
}
