/*
 * Turns angles into rotation matrices and vectors into angles, and lets 2D drawables steer the
 * scene object they point to. The matrices act on column vectors, so in a product the rightmost
 * factor turns the vector first. AnglesFromVector runs one helper per axis, each on the components
 * the step before left behind. The drawables share m_object, which may be null, and m_shown;
 * ProjectedDepth joins both into one number, where 0 makes the size and screen position fall back
 * to the plain 2D values.
 */
#include "2DLib/Drawable3D.h"

#include "2DLib/GameWindow.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/SceneRecords.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;
// Scaling the sine by this keeps it inside -1..1 when rounding pushes the quotient just past 1,
// where asin would return NaN.
constexpr float kSineLimit = 0.9999999f;
// Below this length the sine is taken as 0, so a pair of components without extent causes no
// division by zero.
constexpr float kNoExtent = 0.00001f;

void Multiply33(const Matrix33 a, const Matrix33 b, Matrix33 out) {
    // The product is built apart and copied last, because MultiplyMatrix passes the same matrix as
    // input and output.
    Matrix33 product;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, product, sizeof product);
}

// Each step returns the angle about its axis and turns that pair of components so that one
// becomes 0.
float AngleAboutX(float* y, float* z) {
    // asin covers only -pi/2 to pi/2, so a negative y is mirrored with pi - a. For y = -3, z = 4
    // the length is 5, the sine 0.8, asin about 0.927 and the angle 2.214; the turn then leaves y
    // = 5 and z = 0.
    const float len = std::sqrt(*y * *y + *z * *z);
    const float s = std::fabs(len) >= kNoExtent ? *z / len * kSineLimit : 0.0f;
    float a = std::asin(s);
    if (*y < 0.0f)
        a = kPi - a;
    const float c = std::cos(a);
    const float n = std::sin(a);
    const float ny = *y * c + *z * n;
    *z = *z * c - *y * n;
    *y = ny;
    return a;
}

float AngleAboutY(float* x, float* z) {
    // The negative length and the negated asin cancel out, so x = 3, z = 4 gives about +0.644, and
    // the turn leaves x = 0 and z = 5.
    const float len = -std::sqrt(*x * *x + *z * *z);
    const float s = std::fabs(len) >= kNoExtent ? *x / len * kSineLimit : 0.0f;
    float a = -std::asin(s);
    if (*z < 0.0f)
        a = kPi - a;
    const float c = std::cos(a);
    const float n = std::sin(a);
    const float nx = *x * c - *z * n;
    *z = *z * c + *x * n;
    *x = nx;
    return a;
}

float AngleAboutZ(float* x, float* y) {
    // Here the negated asin stands alone: x = 3, y = 4 gives about -0.644, and the whole length
    // ends up in y.
    const float len = std::sqrt(*x * *x + *y * *y);
    const float s = std::fabs(len) >= kNoExtent ? *x / len * kSineLimit : 0.0f;
    float a = -std::asin(s);
    if (*y < 0.0f)
        a = kPi - a;
    const float c = std::cos(a);
    const float n = std::sin(a);
    const float nx = *x * c + *y * n;
    *y = *y * c - *x * n;
    *x = nx;
    return a;
}

// The axes of each order code, in the order they are taken apart: 0 x, 1 y, 2 z.
constexpr int kOrderAxes[6][3] = {{2, 1, 0}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}};

}  // namespace

void RotationX(Matrix33 out, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Matrix33 m = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    std::memcpy(out, m, sizeof m);
}

void RotationY(Matrix33 out, float b) {
    const float c = std::cos(b);
    const float s = std::sin(b);
    const Matrix33 m = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    std::memcpy(out, m, sizeof m);
}

void RotationZ(Matrix33 out, float c0) {
    const float c = std::cos(c0);
    const float s = std::sin(c0);
    const Matrix33 m = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    std::memcpy(out, m, sizeof m);
}

void IdentityMatrix(Matrix33 out) {
    const Matrix33 m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::memcpy(out, m, sizeof m);
}

void IdentityMatrix(Matrix34 out) {
    const Matrix34 m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, m, sizeof m);
}

void EulerToMatrixOrdered(Matrix33 out, float ax, float ay, float az, int32_t code) {
    if (code < 0 || code > 5)
        return;
    Matrix33 axes[3];
    RotationX(axes[0], ax);
    RotationY(axes[1], ay);
    RotationZ(axes[2], az);
    // The matrix is the product in the table's order, leftmost first.
    const int* order = kOrderAxes[code];
    Matrix33 result;
    Multiply33(axes[order[0]], axes[order[1]], result);
    Multiply33(result, axes[order[2]], out);
}

void EulerToMatrix(Matrix34 out, float ax, float ay, float az) {
    Matrix33 m;
    EulerToMatrixOrdered(m, ax, ay, az, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[i][j];
}

// The new turn goes on the left, so it acts after the turns already in m.
void MultiplyMatrix(Matrix33 m, const Matrix33 r) { Multiply33(r, m, m); }

void MultiplyMatrix(Matrix34 m, const Matrix34 r) {
    Matrix33 a;
    Matrix33 b;
    CopyMatrix(a, m);
    CopyMatrix(b, r);
    Multiply33(b, a, a);
    CopyMatrix(m, a);
    for (int i = 0; i < 3; ++i)
        m[i][3] = 0.0f;
}

void TransformVector(float* x, float* y, float* z, const Matrix33 m) {
    const float v[3] = {*x, *y, *z};
    *x = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
    *y = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
    *z = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
}

// For a pure rotation the transpose is the inverse, so this undoes TransformVector with the same
// matrix.
void TransformVectorTransposed(float* x, float* y, float* z, const Matrix33 m) {
    const float v[3] = {*x, *y, *z};
    *x = m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2];
    *y = m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2];
    *z = m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2];
}

void TransposeMatrix(Matrix33 m) {
    // j starts past the diagonal so that each pair is swapped once; a full loop would swap it
    // back.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            std::swap(m[i][j], m[j][i]);
}

void CopyMatrix(Matrix33 out, const Matrix34 in) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = in[i][j];
}

void CopyMatrix(Matrix34 out, const Matrix33 in) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = in[i][j];
}

void AnglesFromVector(int32_t code, float* ax, float* ay, float* az, float x, float y, float z) {
    if (code < 0 || code > 5)
        return;
    float* angles[3] = {ax, ay, az};
    // x, y and z are local copies that the steps turn in place. With code 0 and the vector 3, 4, 0
    // the z step gives about -0.644 and leaves 0, 5, 0, so the y and x steps give 0.
    for (const int axis : kOrderAxes[code]) {
        if (axis == 0)
            *angles[0] = AngleAboutX(&y, &z);
        else if (axis == 1)
            *angles[1] = AngleAboutY(&x, &z);
        else
            *angles[2] = AngleAboutZ(&x, &y);
    }
}

void AnglesTowardParent(WorldObject* object) {
    if (!object || !object->parent)
        return;
    const float* from = object->parent->position;
    AnglesFromVector(int32_t(object->flags & kObjectRotationOrder), &object->rotation[0].angle,
                     &object->rotation[1].angle, &object->rotation[2].angle, object->position[0] - from[0],
                     object->position[1] - from[1], object->position[2] - from[2]);
}

// ---- C3DDrawable ----

C3DDrawable::C3DDrawable(const char* className) : CDrawable(className) {}

C3DDrawable::~C3DDrawable() = default;

// Without an object only the drawable's own flag changes. SetObject does not pass that flag on, so
// call this again after attaching one.
bool C3DDrawable::SetVisible(bool visible) {
    if (m_object) {
        if (visible)
            m_object->flags &= ~kObjectHidden;
        else
            m_object->flags |= kObjectHidden;
    }
    return CDrawable::SetVisible(visible);
}

void C3DDrawable::Rotate(float ax, float ay, float az) {
    if (!m_object)
        return;
    // Turns add up in localMatrix, whose fourth column MultiplyMatrix sets to 0. The angles that
    // PointAt writes are left alone.
    Matrix34 turn;
    IdentityMatrix(turn);
    EulerToMatrix(turn, ax, ay, az);
    MultiplyMatrix(m_object->localMatrix, turn);
}

void C3DDrawable::PointAt(float x, float y, float z) {
    if (!m_object)
        return;
    AnglesFromVector(int32_t(m_object->flags & kObjectRotationOrder), &m_object->rotation[0].angle,
                     &m_object->rotation[1].angle, &m_object->rotation[2].angle, x, y, z);
}

float C3DDrawable::ProjectedDepth() const {
    // 0 doubles as the sign for "no projection", so callers test for it before they divide.
    if (!m_object || !m_shown)
        return 0.0f;
    return m_object->worldTranslation[2];
}

// ---- C3DCursor ----

C3DCursor::C3DCursor() : C3DDrawable("C3DCursor") {}

C3DCursor::~C3DCursor() = default;

std::string C3DCursor::GetClassName() const { return "C3DCursor"; }

bool C3DCursor::LoadFromIni(const char*, int32_t) { return false; }
bool C3DCursor::SaveToIni(const char*, int32_t) { return false; }
void C3DCursor::OnMouse(const Point3&, int32_t) {}
void C3DCursor::OnKey(uint32_t, uint32_t, uint32_t) {}
void C3DCursor::Draw(intptr_t, Point3) {}

// Not virtual: the flags are set only when the call goes through a C3DCursor. The assignment
// replaces every flag, so the hidden bit and the rotation order become 0, and a hidden cursor
// needs SetVisible(false) again.
void C3DCursor::SetObject(WorldObject* object) {
    C3DDrawable::SetObject(object);
    if (object)
        object->flags = kCursorObjectFlags;
}

void C3DCursor::AddDirtyToClip(Point3 origin) {
    dod_AddClipRect_4i(0, 0, g_ScreenWidth, g_ScreenHeight);
    CDrawable::AddDirtyToClip(origin);
}

void C3DCursor::GetSize(Point3* size) const {
    const float depth = ProjectedDepth();
    if (depth == 0.0f) {
        CDrawable::GetSize(size);
        return;
    }
    ProjectionData projection{};
    dod_GetProjectionData(&projection);
    const int32_t extent =
        int32_t(2.0f * m_object->subtreeRadius * projection.values[0] / depth + projection.values[4]);
    *size = {extent, extent, m_size.z};
}

void C3DCursor::SetSize3(const Point3&) {}
bool C3DCursor::SetPosition3(const Point3&) { return true; }
// Leaves the caller's point untouched, so it must hold a value before the call.
void C3DCursor::GetPosition(Point3*) const {}

// ---- CSGL2D_3DObject ----

CSGL2D_3DObject::CSGL2D_3DObject() : C3DDrawable("CSGL2D_3DObject") {}

CSGL2D_3DObject::~CSGL2D_3DObject() = default;

std::string CSGL2D_3DObject::GetClassName() const { return "CSGL2D_3DObject"; }

bool CSGL2D_3DObject::LoadFromIni(const char*, int32_t) { return false; }
bool CSGL2D_3DObject::SaveToIni(const char*, int32_t) { return false; }

bool CSGL2D_3DObject::SetSize(int32_t width, int32_t height, int32_t depth) {
    // The size lives in m_ownSize, apart from the base's m_size, and the getters below read it
    // from there.
    m_ownSize = {width, height, depth};
    return true;
}

void CSGL2D_3DObject::SetSize3(const Point3& size) { m_ownSize = size; }
void CSGL2D_3DObject::GetSize(Point3* size) const { *size = m_ownSize; }
int32_t CSGL2D_3DObject::GetWidth() const { return m_ownSize.x; }
int32_t CSGL2D_3DObject::GetHeight() const { return m_ownSize.y; }
void CSGL2D_3DObject::GetLocalRect(DodRect* rect) const { *rect = {0, 0, m_ownSize.x, m_ownSize.y}; }
// Right and bottom are taken as width and height, so the rectangle must start at 0, 0, as
// GetLocalRect gives it; the depth stays.
void CSGL2D_3DObject::SetSizeFromRect(const DodRect& rect) {
    m_ownSize = {rect.right, rect.bottom, m_ownSize.z};
}
void CSGL2D_3DObject::Draw(intptr_t, Point3) {}

void CSGL2D_3DObject::GetScreenPos(Point3* out) const {
    const float depth = ProjectedDepth();
    if (depth == 0.0f) {
        GetPosition(out);
        return;
    }
    ProjectionData projection{};
    dod_GetProjectionData(&projection);
    // Offset times scale over depth, plus the centre, less half the size. With values[0] = 500,
    // values[4] = 320, camera x 2, depth 10 and width 41, x is 100 + 320 - 20 = 400.
    const float* camera = m_object->worldTranslation;
    *out = {int32_t(projection.values[0] * camera[0] / depth + projection.values[4] - float(m_ownSize.x / 2)),
            int32_t(projection.values[1] * camera[1] / depth + projection.values[5] - float(m_ownSize.y / 2)),
            0};
}

bool CSGL2D_3DObject::SetObjectPosition(const Point3& position) {
    if (!m_object)
        return false;
    // GetScreenPos reads worldTranslation, which is not written here, and the drawable's own 2D
    // position stays as it is.
    m_object->position[0] = float(position.x);
    m_object->position[1] = float(position.y);
    m_object->position[2] = float(position.z);
    return true;
}
