#pragma once
// A reference of the test's own to a stand-in graphics library, so that its call counters
// stay readable after the binding released it.
#include <dlfcn.h>

#include <cstdint>

class FakeLibrary {
public:
    explicit FakeLibrary(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~FakeLibrary() {
        if (m_handle)
            dlclose(m_handle);
    }
    FakeLibrary(const FakeLibrary&) = delete;
    FakeLibrary& operator=(const FakeLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    int Calls(const char* name) const { return Get<int (*)(const char*)>("kvfake_CallCount")(name); }
    void Reset() const { Get<void (*)()>("kvfake_Reset")(); }
    void* Archive() const { return Get<void* (*)()>("kvfake_Archive")(); }
    void Dimensions(int32_t* ints, float* floats) const {
        Get<void (*)(int32_t*, float*)>("kvfake_Dimensions")(ints, floats);
    }

    void LastShape(float* out) const { Get<void (*)(float*)>("kvfake_LastShape")(out); }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(dlsym(m_handle, name)); }
    void* m_handle;
};
