#pragma once

// Base of the engine's process-wide objects. The first object of the derived
// type that is constructed becomes the one that Instance() hands out; it stays
// that until it is destroyed. Objects built later (tests build their own) do
// not replace it.
template <class T>
class Singleton
{
public:
    virtual ~Singleton()
    {
        if (instance == static_cast<T*>(this))
            instance = nullptr;
    }

    static T* Instance() { return instance; }

protected:
    Singleton()
    {
        if (!instance)
            instance = static_cast<T*>(this);
    }

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline T* instance = nullptr;
};
