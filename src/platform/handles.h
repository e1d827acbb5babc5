// Owning wrappers for Win32 handles: the handle type knows its own invalid value and how it is closed.
#pragma once
#include <windows.h>
#include <utility>

namespace nv {

// Owns one handle of the kind Traits describes: Traits::Invalid() is the empty state and
// Traits::Close frees a held handle. Copies are deleted and moves transfer, so a handle passes
// from wrapper to wrapper instead of being shared.
template <typename Traits> class UniqueHandle {
public:
    using Type = typename Traits::Type;
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Type h) noexcept : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;
    UniqueHandle(UniqueHandle &&other) noexcept : h_(other.release()) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept {
        // other.release() runs first and empties the other wrapper; reset then closes the handle
        // held here and adopts the taken one.
        if (this != &other) reset(other.release());
        return *this;
    }
    Type get() const noexcept { return h_; }
    // True for any value except this trait's own invalid one: a UniqueFile holding nullptr, or a
    // UniqueKernelHandle holding INVALID_HANDLE_VALUE, both count as held.
    explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }
    // For out-parameters: releases what is held and hands out the slot.
    Type *put() noexcept {
        // Closing first means a call that writes into the slot never overwrites a handle that is
        // still open.
        reset();
        return &h_;
    }
    // The caller becomes responsible for closing the returned handle; the wrapper is left empty
    // and will close nothing.
    Type release() noexcept { return std::exchange(h_, Traits::Invalid()); }
    // Closes the held handle, if any, then adopts h; with the default argument the wrapper is left
    // empty.
    void reset(Type h = Traits::Invalid()) noexcept {
        if (h_ != Traits::Invalid()) Traits::Close(h_);
        h_ = h;
    }

private:
    Type h_ = Traits::Invalid();
};

// Pick the traits whose Invalid() matches the creating call's failure value: nullptr here,
// INVALID_HANDLE_VALUE for CreateFileW and FindFirstFile handles.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::CloseHandle(h); }
};
struct FileHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { ::FindClose(h); }
};
struct RegKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::RegCloseKey(h); }
};
struct ServiceHandleTraits {
    using Type = SC_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::CloseServiceHandle(h); }
};
struct GdiTraits {
    using Type = HGDIOBJ;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::DeleteObject(h); }
};
struct ModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::FreeLibrary(h); }
};
// Closing a heap handle destroys the heap and every block allocated from it.
struct HeapTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ::HeapDestroy(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueKey = UniqueHandle<RegKeyTraits>;
using UniqueService = UniqueHandle<ServiceHandleTraits>;
using UniqueGdi = UniqueHandle<GdiTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueHeap = UniqueHandle<HeapTraits>;

} // namespace nv
