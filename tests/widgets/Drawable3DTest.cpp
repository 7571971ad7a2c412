// The rotation math and the two 3D drawables over object records the test builds itself.
#include "WidgetFixture.h"

#include "2DLib/Drawable3D.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/SceneRecords.h"

#include <cmath>

namespace {

// Builds the same rotation in two ways and compares the matrices element by element, then attaches
// drawables to WorldObject records on the test's stack and reads back what either side derived
// from the other. A drawable writes flags, position and local matrix into its record, and takes
// size and screen place from the record's radius and world translation. Expected screen numbers
// are computed from dod_GetProjectionData, so they follow the projection the fixture has set up.
// The rotation tests need no fixture.
void ExpectMatrix(const Matrix33 actual, const Matrix33 expected, const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], 1e-6f) << what << " [" << i << "][" << j << "]";
}

TEST(RotationMath, EulerAnglesOfOneAxisAreThatAxisRotation) {
    Matrix34 full;
    Matrix33 part;
    Matrix33 axis;
    EulerToMatrix(full, 0.0f, 0.0f, 0.7f);
    CopyMatrix(part, full);
    RotationZ(axis, 0.7f);
    ExpectMatrix(part, axis, "Rz");
    EulerToMatrix(full, -1.1f, 0.0f, 0.0f);
    CopyMatrix(part, full);
    RotationX(axis, -1.1f);
    ExpectMatrix(part, axis, "Rx");

    // Each order is its product; a vector turned by one and back by its transpose returns.
    Matrix33 ordered;
    Matrix33 ry;
    Matrix33 rx;
    EulerToMatrixOrdered(ordered, 0.3f, 0.5f, 0.0f, 5);
    RotationX(rx, 0.3f);
    RotationY(ry, 0.5f);
    // The product is left in the first argument, so from here on ry is no longer the Y rotation
    // but the expected matrix for order 5.
    MultiplyMatrix(ry, rx);
    ExpectMatrix(ordered, ry, "order 5: Rx Ry");
    float x = 1.0f, y = 2.0f, z = 3.0f;
    TransformVector(&x, &y, &z, ordered);
    TransformVectorTransposed(&x, &y, &z, ordered);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(y, 2.0f, 1e-5f);
    EXPECT_NEAR(z, 3.0f, 1e-5f);
    // Orders 6 and 7 leave the output as it was.
    Matrix33 untouched;
    IdentityMatrix(untouched);
    Matrix33 copy;
    IdentityMatrix(copy);
    // Turning by 1 about each axis would visibly change an identity, so equality with the copy
    // shows that nothing was written.
    EulerToMatrixOrdered(untouched, 1.0f, 1.0f, 1.0f, 6);
    ExpectMatrix(untouched, copy, "order 6");
}

TEST(RotationMath, AnglesFromVectors) {
    struct Case {
        float x, y, z;
    };
    // A vector along y is the zero direction and the null vector is treated the same way. Starting
    // from 9 shows that all three angles are written.
    for (const Case v : {Case{0, 1, 0}, Case{0, 0, 0}}) {
        float ax = 9, ay = 9, az = 9;
        AnglesFromVector(0, &ax, &ay, &az, v.x, v.y, v.z);
        EXPECT_EQ(ax, 0.0f);
        EXPECT_EQ(ay, 0.0f);
        EXPECT_EQ(az, 0.0f);
    }
    // The outputs start with three different values, so a write or a swap would show.
    for (int32_t code : {6, 7}) {
        float ax = 9, ay = 8, az = 7;
        AnglesFromVector(code, &ax, &ay, &az, 1, 2, 3);
        EXPECT_EQ(ax, 9.0f);
        EXPECT_EQ(ay, 8.0f);
        EXPECT_EQ(az, 7.0f);
    }
    // A vector along x turns about z by a quarter turn (less the factor that keeps sin < 1).
    float ax = 0, ay = 0, az = 0;
    AnglesFromVector(0, &ax, &ay, &az, 2, 0, 0);
    // The sign matters: turning toward +x is a negative angle about z. A full quarter turn would
    // be 1.5708.
    EXPECT_NEAR(az, -1.5703f, 1e-3f);

    WorldObject parent{};
    WorldObject child{};
    child.parent = &parent;
    parent.position[1] = 5.0f;
    child.position[1] = 7.0f;
    child.rotation[0].angle = child.rotation[1].angle = child.rotation[2].angle = 3.0f;
    AnglesTowardParent(&child);
    EXPECT_EQ(child.rotation[2].angle, 0.0f) << "the vector lies on the y axis";
}

class Drawable3DTest : public WidgetTest {};

TEST_F(Drawable3DTest, CursorSizeAndVisibility) {
    WorldObject object{};
    object.subtreeRadius = 2.0f;
    C3DCursor cursor;
    cursor.SetSize(10, 12, 0);
    cursor.SetObject(&object);
    EXPECT_EQ(object.flags, kCursorObjectFlags);
    Point3 size{};
    cursor.GetSize(&size);
    EXPECT_EQ(size.x, 10) << "depth 0: the drawable's size";
    object.worldTranslation[2] = 100.0f;
    ProjectionData projection{};
    dod_GetProjectionData(&projection);
    cursor.GetSize(&size);
    // The diameter, 2 x 2.0, is scaled by values[0] over the depth of 100, then values[4] is
    // added. The whole sum is truncated once, at the end.
    EXPECT_EQ(size.x, int32_t(2.0f * 2.0f * projection.values[0] / 100.0f + projection.values[4]));
    cursor.SetVisible(false);
    // Visibility is kept as a bit in the record. While it is set, GetSize returns the drawable's
    // own 10 although the depth is still 100.
    EXPECT_EQ(object.flags & kObjectHidden, kObjectHidden);
    cursor.GetSize(&size);
    EXPECT_EQ(size.x, 10) << "hidden: the drawable's size";
    cursor.SetVisible(true);
    EXPECT_EQ(object.flags & kObjectHidden, 0u);

    // Rotating a fresh object's identity matrix gives the rotation itself.
    IdentityMatrix(object.localMatrix);
    cursor.Rotate(0.0f, 0.0f, 0.4f);
    Matrix33 turned;
    Matrix33 expected;
    CopyMatrix(turned, object.localMatrix);
    RotationZ(expected, 0.4f);
    ExpectMatrix(turned, expected, "rotated");
}

TEST_F(Drawable3DTest, ObjectScreenPosition) {
    WorldObject object{};
    CSGL2D_3DObject shown;
    shown.SetSize(20, 10, 0);
    shown.SetPosition(7, 9, 0);
    Point3 at{};
    shown.GetScreenPos(&at);
    EXPECT_EQ(at.x, 7) << "no object: the drawable's position";
    EXPECT_FALSE(shown.SetObjectPosition({1, 2, 3}));
    shown.SetObject(&object);
    ASSERT_TRUE(shown.SetObjectPosition({1, 2, 3}));
    // SetObjectPosition writes the record's position, while GetScreenPos projects
    // worldTranslation. Nothing here derives one from the other, so the test fills in
    // worldTranslation itself.
    EXPECT_EQ(object.position[2], 3.0f);
    object.worldTranslation[0] = 10.0f;
    object.worldTranslation[1] = -5.0f;
    object.worldTranslation[2] = 50.0f;
    ProjectionData projection{};
    dod_GetProjectionData(&projection);
    shown.GetScreenPos(&at);
    // The result is the upper left corner of a drawable centred on the projected point: half of
    // the size 20 x 10, so 10 and 5, is taken off before the truncation.
    EXPECT_EQ(at.x, int32_t(projection.values[0] * 10.0f / 50.0f + projection.values[4] - 10.0f));
    EXPECT_EQ(at.y, int32_t(projection.values[1] * -5.0f / 50.0f + projection.values[5] - 5.0f));
    DodRect rect{};
    shown.GetLocalRect(&rect);
    EXPECT_EQ(rect.right, 20);
    EXPECT_FALSE(shown.LoadFromIni("x", 0));
}

}  // namespace
