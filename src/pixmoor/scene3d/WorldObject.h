#pragma once
// The records of the 3D scene: worlds, objects, null objects and clones (WorldObject), their
// level-of-detail variants (a ZObject handle is the address of a record's maxDistanceSq),
// lights, and the allocation groups that own every block of one object. Fields keep the
// order of the object file's record image, with natural types: the image itself is read and
// written field by field.
#include <cstdint>

struct ObjectNode;
struct ZObject;

struct RotationAngle {
    float angle;        // radians
    float cachedAngle;  // 1234.0 while sine and cosine are not computed
    float sine;
    float cosine;
};

// The plane that receives an object's planar shadows: normal, then a point, in world space.
struct ShadowPlane {
    float normal[3];
    float point[3];
};

using ObjectCallback = void (*)(struct WorldObject* object);

struct WorldObject {
    uint8_t kind;  // 255 world, 254 null object, 100..102 object kinds of the object file
    uint8_t reserved0[3];
    WorldObject* deferredNext;
    int32_t userValue;
    WorldObject* parent;
    WorldObject* nextSibling;
    WorldObject* prevSibling;
    WorldObject* firstChild;       // list 0
    WorldObject* firstAttachment;  // list 1
    RotationAngle rotation[3];     // x, y, z
    float localMatrix[3][4];
    float worldMatrix[3][4];
    float worldTranslation[4];
    float position[3];
    float pivot[3];
    uint32_t flags;
    uint16_t reserved1;
    uint8_t ownVisible;
    uint8_t subtreeVisible;
    ObjectCallback preDrawCallback;
    ObjectCallback postDrawCallback;
    float lodDistanceSq;
    float subtreeRadius;
    float ownRadius;
    uint8_t reserved2[8];
    uint32_t overrideColour;
    float treeFarLimit;
    float treeCullRadius;
    ShadowPlane* shadowPlane;
    uint8_t reserved3[4];
    uint32_t* indexList;  // texture ids, ended by 0xFFFFFFFF
    uint8_t reserved4[4];
    ObjectNode* rootNode;
    ObjectNode** nodeTable;  // every node, ended by kNodeTableEnd
    float maxDistanceSq;     // a ZObject handle is the address of this field
    ZObject* nextLevel;
    int32_t pointCount;
    void* pointBlock;
    int32_t secondPointCount;
    void* secondPointBlock;
    uint8_t reserved5[8];
    void* polygons;
    uint32_t* extraBlock;  // the level's 256-colour palette
};

constexpr uint8_t kKindWorld = 255;
constexpr uint8_t kKindNullObject = 254;
constexpr uint32_t kObjectFlagClone = 0x80000;
constexpr uint32_t kIndexListEnd = 0xFFFFFFFFu;

// A node of a skinned object's tree: the head of a WorldObject (the user value's place holds
// the node's offset in the node work buffer, a multiple of 80, so offset / 80 is its entry in
// the node table), then a further matrix.
struct ObjectNode {
    uint8_t kind;
    uint8_t reserved0[3];
    ObjectNode* deferredNext;
    int32_t workOffset;
    ObjectNode* parent;
    ObjectNode* nextSibling;
    ObjectNode* prevSibling;
    ObjectNode* firstChild;
    ObjectNode* firstAttachment;
    RotationAngle rotation[3];
    float localMatrix[3][4];
    float worldMatrix[3][4];
    float worldTranslation[4];
    float position[3];
    float pivot[3];
    uint32_t flags;
    float extraMatrix[3][4];
};

// The node table's end mark: all bits set.
inline ObjectNode* const kNodeTableEnd = reinterpret_cast<ObjectNode*>(~uintptr_t(0));

struct LightRecord {
    uint8_t kind;  // 200 directional, 201 point
    LightRecord* next;
    uint32_t lightFlags;
    uint32_t colour;    // 0xAARRGGBB
    uint32_t colourAG;  // green x 65536 + alpha
    uint32_t colourRB;  // blue x 65536 + red
    float vector[3];    // point: position; directional: minus the unit direction x 255
    float toLight[3];
    uint32_t param;
    float strength;
    int32_t intensity;
};

constexpr uint8_t kLightDirectional = 200;
constexpr uint8_t kLightPoint = 201;

// The record whose maxDistanceSq the handle is.
WorldObject* RecordOfZObject(ZObject* zobject);
ZObject* ZObjectOf(WorldObject* record);
