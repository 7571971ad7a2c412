#pragma once
// Drawables that stand for an object of the 3D scene inside a screen: a mouse cursor drawn as a
// 3D object and any 3D object with a 2D size and a projected screen position. They draw nothing
// themselves (the screen's scene pass draws the object); they keep the object's visibility,
// rotation and position in step with the drawable. And the rotation math of their matrices:
// single precision, radians, matrices of 3 rows of 4 floats (the 4th untouched) or 3 x 3.
#include "2DLib/Drawable.h"
#include "pixmoor/scene3d/WorldObject.h"

#include <cstdint>

using Matrix34 = float[3][4];
using Matrix33 = float[3][3];

// Object flags the drawables use.
constexpr uint32_t kObjectHidden = 0x10;
constexpr uint32_t kObjectRotationOrder = 0x7;
constexpr uint32_t kCursorObjectFlags = 0x8000;

// Rz(az) Ry(ay) Rx(ax) into the first three floats of each row.
void EulerToMatrix(Matrix34 out, float ax, float ay, float az);
// The product of the order's code (0..5); codes 6 and 7 leave the matrix unchanged.
void EulerToMatrixOrdered(Matrix33 out, float ax, float ay, float az, int32_t code);
void RotationX(Matrix33 out, float angle);
void RotationY(Matrix33 out, float angle);
void RotationZ(Matrix33 out, float angle);
void IdentityMatrix(Matrix33 out);
void IdentityMatrix(Matrix34 out);
// M = R x M over the 3 x 3 part; a 3 x 4 result's fourth column is 0.
void MultiplyMatrix(Matrix33 m, const Matrix33 r);
void MultiplyMatrix(Matrix34 m, const Matrix34 r);
// v = M v and v = transpose(M) v, in place.
void TransformVector(float* x, float* y, float* z, const Matrix33 m);
void TransformVectorTransposed(float* x, float* y, float* z, const Matrix33 m);
void TransposeMatrix(Matrix33 m);
void CopyMatrix(Matrix33 out, const Matrix34 in);
void CopyMatrix(Matrix34 out, const Matrix33 in);
// The angles that turn the vector onto an axis, taken apart in the order of the code; codes 6
// and 7 leave the outputs unchanged.
void AnglesFromVector(int32_t code, float* ax, float* ay, float* az, float x, float y, float z);
// AnglesFromVector with the object's order and angles, for the vector from its parent to it.
void AnglesTowardParent(WorldObject* object);

// What both drawables do with their object.
class C3DDrawable : public CDrawable {
public:
    explicit C3DDrawable(const char* className);
    ~C3DDrawable() override;
    // Shown clears the object's hidden bit, hidden sets it.
    bool SetVisible(bool visible) override;

    void SetObject(WorldObject* object) { m_object = object; }
    WorldObject* GetObject() const { return m_object; }
    // The object's matrix becomes EulerToMatrix (ax, ay, az) x its matrix.
    void Rotate(float ax, float ay, float az);
    // The object's angles from the vector, in its rotation order.
    void PointAt(float x, float y, float z);

protected:
    // The object's depth in camera space, 0 without an object or when hidden.
    float ProjectedDepth() const;

    WorldObject* m_object = nullptr;
};

class C3DCursor : public C3DDrawable {
public:
    C3DCursor();
    ~C3DCursor() override;
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The whole screen, then as the base.
    void AddDirtyToClip(Point3 origin) override;
    // The projected size of the object's bounding sphere, else the drawable's size.
    void GetSize(Point3* size) const override;
    void SetSize3(const Point3& size) override;
    bool SetPosition3(const Point3& position) override;
    void GetPosition(Point3* position) const override;
    // Attaching marks the object as a cursor's (its flags become kCursorObjectFlags).
    void SetObject(WorldObject* object);
};

class CSGL2D_3DObject : public C3DDrawable {
public:
    CSGL2D_3DObject();
    ~CSGL2D_3DObject() override;
    std::string GetClassName() const override;
    // Not defined by layouts: both false.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    bool SetSize(int32_t width, int32_t height, int32_t depth) override;
    void SetSize3(const Point3& size) override;
    void GetSize(Point3* size) const override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void GetLocalRect(DodRect* rect) const override;
    void SetSizeFromRect(const DodRect& rect) override;
    // Draws nothing.
    void Draw(intptr_t target, Point3 origin) override;
    bool IsDrawnVisible() const { return m_shown; }
    // The object's projected place less half the size, else the drawable's position.
    void GetScreenPos(Point3* out) const;
    bool SetObjectPosition(const Point3& position);

private:
    Point3 m_ownSize{};
};
