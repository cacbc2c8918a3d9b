#pragma once
// A set of values of a small enumeration (at most 64 members), as layout
// descriptions write them: [dgTitles, dgRowLines].
#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> items) {
        for (E e : items) Include(e);
    }
    bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    TSet& Include(E e) {
        bits_ |= Bit(e);
        return *this;
    }
    TSet& Exclude(E e) {
        bits_ &= ~Bit(e);
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    bool operator==(const TSet&) const = default;

private:
    static std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
    std::uint64_t bits_ = 0;
};
