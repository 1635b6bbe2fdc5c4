// Property-like members: the VCL's "obj->Caption = x" and "list->Strings[i]"
// syntax in plain C++.
//
//   Property<String> Text{[this] { return GetText(); },
//                         [this](const String& v) { SetText(v); }};
//   obj->Text = "abc";           // calls the setter
//   String s = obj->Text;        // calls the getter
//   obj->Text().Length();        // operator() reads the value
//   obj->Text->Length();         // so does operator-> (class types)
//   obj->Left += 5;              // read, add, write
//
//   IndexedProperty<String> Strings{getter(int), setter(int, const String&)};
//   list->Strings[i] = "x";      // writes through
//   list->Strings[i].Length();   // the element of a class type is a copy of
//                                // the value that writes back on assignment
//
// A class with Property members captures `this` in them, so it cannot be
// copied or moved (both are deleted here); VCL objects live behind pointers.
#pragma once

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <class T>
class Property {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Property(Getter get, Setter set = {}) : get_(std::move(get)), set_(std::move(set)) {}
    Property(const Property&) = delete;
    Property(Property&&) = delete;

    // Assigning one property to another copies the value, as the VCL does.
    Property& operator=(const Property& other) { set(other.get()); return *this; }
    Property& operator=(const T& v) { set(v); return *this; }

    operator T() const { return get(); }
    T operator()() const { return get(); }
    T get() const { return get_(); }
    void set(const T& v) {
        if (!set_) throw std::logic_error("property is read-only");
        set_(v);
    }

    struct Arrow {
        T value;
        const T* operator->() const { return &value; }
    };
    Arrow operator->() const requires std::is_class_v<T> { return Arrow{get()}; }

    template <class U> Property& operator+=(const U& v) { set(get() + v); return *this; }
    template <class U> Property& operator-=(const U& v) { set(get() - v); return *this; }
    template <class U> Property& operator*=(const U& v) { set(get() * v); return *this; }
    template <class U> Property& operator/=(const U& v) { set(get() / v); return *this; }
    template <class U> Property& operator|=(const U& v) { set(get() | v); return *this; }
    Property& operator++() requires std::is_arithmetic_v<T> { set(get() + 1); return *this; }
    Property& operator--() requires std::is_arithmetic_v<T> { set(get() - 1); return *this; }

private:
    Getter get_;
    Setter set_;
};

namespace vcl_detail {

// The element of an indexed property of class type: a copy of the value that is
// also the value's type (so its members can be called), and that writes back
// through the property when it is assigned.
template <class T, class I, class Owner, bool IsClass = std::is_class_v<T>>
class PropRef;

template <class T, class I, class Owner>
class PropRef<T, I, Owner, true> : public T {
public:
    PropRef(Owner* p, I i) : T(p->get(i)), p_(p), i_(std::move(i)) {}
    PropRef(const PropRef&) = default;
    PropRef& operator=(const T& v) { p_->set(i_, v); T::operator=(v); return *this; }
    PropRef& operator=(const PropRef& v) { return *this = static_cast<const T&>(v); }
    template <class U>
        requires(std::is_convertible_v<U, T> && !std::is_same_v<std::decay_t<U>, T>)
    PropRef& operator=(U&& v) { return *this = T(std::forward<U>(v)); }
    template <class U> PropRef& operator+=(const U& v) { return *this = T(static_cast<const T&>(*this) + v); }
    const T& operator()() const { return *this; }

private:
    Owner* p_;
    I i_;
};

template <class T, class I, class Owner>
class PropRef<T, I, Owner, false> {
public:
    PropRef(Owner* p, I i) : p_(p), i_(std::move(i)) {}
    PropRef(const PropRef&) = default;
    PropRef& operator=(const T& v) { p_->set(i_, v); return *this; }
    PropRef& operator=(const PropRef& v) { return *this = v(); }
    operator T() const { return p_->get(i_); }
    T operator()() const { return p_->get(i_); }
    T operator->() const requires std::is_pointer_v<T> { return p_->get(i_); }
    template <class U> PropRef& operator+=(const U& v) { return *this = T((*this)() + v); }
    template <class U> PropRef& operator-=(const U& v) { return *this = T((*this)() - v); }

private:
    Owner* p_;
    I i_;
};

}  // namespace vcl_detail

template <class T, class I = int>
class IndexedProperty {
public:
    using Getter = std::function<T(const I&)>;
    using Setter = std::function<void(const I&, const T&)>;
    using Ref = vcl_detail::PropRef<T, I, IndexedProperty>;

    IndexedProperty(Getter get, Setter set = {}) : get_(std::move(get)), set_(std::move(set)) {}
    IndexedProperty(const IndexedProperty&) = delete;
    IndexedProperty& operator=(const IndexedProperty&) = delete;

    Ref operator[](const I& i) { return Ref(this, i); }
    T operator[](const I& i) const { return get_(i); }

    T get(const I& i) const { return get_(i); }
    void set(const I& i, const T& v) {
        if (!set_) throw std::logic_error("property is read-only");
        set_(i, v);
    }

private:
    Getter get_;
    Setter set_;
};
