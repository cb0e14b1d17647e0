#pragma once

// Base of the engine's process-wide objects. The first object of the derived
// type that is constructed becomes the one that Instance() hands out; it stays
// that until it is destroyed. Objects built later (tests build their own) do
// not replace it.
//
// The object is kept as a pointer to this base: while the base's constructor
// and destructor run, the derived part does not exist yet (or no more), so
// the pointer is turned into the derived type only when Instance() hands it
// out, once the object is whole.
template <class T>
class Singleton
{
public:
    virtual ~Singleton()
    {
        if (instance == this)
            instance = nullptr;
    }

    static T* Instance() { return static_cast<T*>(instance); }

protected:
    Singleton()
    {
        if (!instance)
            instance = this;
    }

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline Singleton* instance = nullptr;
};
