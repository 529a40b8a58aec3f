#pragma once
// A borrowed callable: a pointer to the caller's function object and one
// to a function that calls it. Passing one costs two words and never
// allocates, where a std::function made from a lambda that captures more
// than two pointers allocates each time; callbacks called once per word of
// a text are passed this way. It must not outlive what it refers to: make
// one from a named function object, or as a call's argument, never from a
// temporary that a stored copy would outlive.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace qb {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT(google-explicit-constructor): passed like a plain callback
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace qb
