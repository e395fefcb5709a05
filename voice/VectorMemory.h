#pragma once

// No includes and internal linkage: the lane code built for particular instruction sets uses it,
// and must share no function with the rest of the program.

/** A vector from memory of its elements, any alignment. */
template <typename Vector, typename Element>
static inline Vector loadVector (const Element* source) noexcept
{
    Vector v;
    __builtin_memcpy (&v, source, sizeof (v));
    return v;
}

/** A vector into memory of its elements, any alignment. */
template <typename Vector, typename Element>
static inline void storeVector (Element* target, Vector v) noexcept
{
    __builtin_memcpy (target, &v, sizeof (v));
}
