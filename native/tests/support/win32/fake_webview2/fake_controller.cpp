/*
 * Fakes the WebView2 controller. It keeps the visibility, bounds, zoom, parent window and
 * background colour that a host sets, and logs each change as an event a test can check. Setters
 * refuse calls made off the UI thread with RPC_E_WRONG_THREAD. Some of them, such as put_IsVisible
 * and put_Bounds, also fail with ERROR_INVALID_STATE once the view is closed. Getters answer from
 * any thread. A controller made visible while its parent is hidden, or still visible when its
 * parent is shown later, is marked blank, and screenshot() then reports it as not drawn. The free
 * functions parent_shown and screenshot_views_of copy the shared controller list under views_mutex
 * and then work on the copy with the lock released.
 */
#include "fake_browser_parts.h"
#include "window_watch.h"

namespace qb_fake {

// --- controller -----------------------------------------------------------------

FakeController::FakeController(HWND parent, Ref<FakeWebView> view) : parent_(parent), view_(std::move(view)) {
  // Bounds start as the parent's whole client area, so get_Bounds has an answer before the host
  // calls put_Bounds.
  GetClientRect(parent, &bounds_);
}

// The do/while(0) wrapper lets the macro sit as one statement after an if. Its return leaves the
// enclosing method, not the macro, and the method name it logs is what a test sees in the
// wrong_thread event.
#define QB_FAKE_UI_ONLY(method)                                     \
  do {                                                              \
    if (!on_ui_thread()) {                                          \
      log_event("wrong_thread", {{"method", method}});              \
      return RPC_E_WRONG_THREAD;                                    \
    }                                                               \
  } while (0)
// Returns ERROR_INVALID_STATE wrapped as an HRESULT from the enclosing method when the given
// condition is true.
#define QB_FAKE_OPEN(closed)                                        \
  do {                                                              \
    if (closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);     \
  } while (0)

// Getters have no thread or closed check and answer from the stored fields.
HRESULT FakeController::get_IsVisible(BOOL* visible) {
  if (!visible) return E_POINTER;
  *visible = visible_;
  return S_OK;
}

HRESULT FakeController::put_IsVisible(BOOL visible) {
  QB_FAKE_UI_ONLY("put_IsVisible");
  QB_FAKE_OPEN(view_->closed());
  // The parent's visibility is sampled at this call. If the host calls put_IsVisible(TRUE) before
  // ShowWindow on its parent, blank_ becomes true. Nothing here clears blank_ afterwards, not even
  // put_IsVisible(FALSE).
  const bool parent_shown = IsWindowVisible(parent_) != FALSE;
  if (visible && !parent_shown) blank_ = true;
  visible_ = visible;
  log_event("controller_visible", {{"window", view_->window()}, {"visible", visible != FALSE},
                                   {"parent_visible", parent_shown}, {"blank", blank_}});
  return S_OK;
}

json FakeController::screenshot() const {
  const bool parent_shown = IsWindowVisible(parent_) != FALSE;
  const bool minimised = IsIconic(parent_) != FALSE;
  // A view counts as drawn only when all five conditions hold. For example, a visible, non-blank
  // controller whose parent is minimised reports drawn false.
  const bool drawn = !view_->closed() && visible_ && !blank_ && parent_shown && !minimised;
  return {{"window", view_->window()}, {"drawn", drawn}, {"visible", visible_ != FALSE}, {"blank", blank_},
          {"parent_visible", parent_shown}, {"minimised", minimised}};
}

void FakeController::parent_shown() {
  // Only controllers that are visible and open are affected. A hidden controller shown after its
  // parent is shown does not become blank.
  if (!visible_ || view_->closed()) return;
  blank_ = true;
  log_event("controller_visible_under_hidden_parent", {{"window", view_->window()}});
}

void parent_shown(HWND parent) {
  // The list is copied so each controller's parent_shown runs without views_mutex held.
  std::vector<Ref<FakeController>> list;
  {
    std::lock_guard<std::mutex> lock(views_mutex);
    list = controllers;
  }
  for (const auto& c : list) {
    if (c->parent() == parent && !c->closed()) c->parent_shown();
  }
}

// Logs one screenshot event per open controller under the given parent, tagged with the caller's
// moment so a test can tell shots apart.
void screenshot_views_of(HWND parent, const char* moment) {
  std::vector<Ref<FakeController>> list;
  {
    std::lock_guard<std::mutex> lock(views_mutex);
    list = controllers;
  }
  for (const auto& c : list) {
    if (c->parent() != parent || c->closed()) continue;
    json shot = c->screenshot();
    shot["moment"] = moment;
    log_event("screenshot", std::move(shot));
  }
}

HRESULT FakeController::get_Bounds(RECT* bounds) {
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT FakeController::put_Bounds(RECT bounds) {
  QB_FAKE_UI_ONLY("put_Bounds");
  QB_FAKE_OPEN(view_->closed());
  // The rectangle is stored as given, with no check against the parent. The parent's client size
  // is logged beside it so a test can compare the two.
  bounds_ = bounds;
  RECT client{};
  GetClientRect(parent_, &client);
  log_event("controller_bounds", {{"window", view_->window()},
                                  {"bounds", json::array({bounds.left, bounds.top, bounds.right, bounds.bottom})},
                                  {"client", json::array({client.right - client.left, client.bottom - client.top})}});
  return S_OK;
}

HRESULT FakeController::get_ZoomFactor(double* zoom) {
  if (!zoom) return E_POINTER;
  *zoom = zoom_;
  return S_OK;
}

HRESULT FakeController::put_ZoomFactor(double zoom) {
  QB_FAKE_UI_ONLY("put_ZoomFactor");
  // Any zoom value is accepted. Unlike put_Bounds, this setter has no closed check.
  zoom_ = zoom;
  log_event("controller_zoom", {{"window", view_->window()}, {"zoom", zoom}});
  return S_OK;
}

HRESULT FakeController::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  QB_FAKE_UI_ONLY("SetBoundsAndZoomFactor");
  // The result of put_Bounds is not passed on. The method returns what put_ZoomFactor returns, so
  // on a closed view the bounds stay unchanged while the zoom is still set.
  put_Bounds(bounds);
  return put_ZoomFactor(zoom);
}

HRESULT FakeController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  QB_FAKE_UI_ONLY("MoveFocus");
  QB_FAKE_OPEN(view_->closed());
  log_event("controller_focus", {{"window", view_->window()}, {"reason", static_cast<int>(reason)}});
  return S_OK;
}

HRESULT FakeController::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                               EventRegistrationToken* t) {
  // Handler lists are kept until removed or until Close clears them; none of them is fired in this
  // file.
  return move_focus_.add(h, t);
}
HRESULT FakeController::remove_MoveFocusRequested(EventRegistrationToken t) { return move_focus_.remove(t); }
HRESULT FakeController::add_GotFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) {
  return got_focus_.add(h, t);
}
HRESULT FakeController::remove_GotFocus(EventRegistrationToken t) { return got_focus_.remove(t); }
HRESULT FakeController::add_LostFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) {
  return lost_focus_.add(h, t);
}
HRESULT FakeController::remove_LostFocus(EventRegistrationToken t) { return lost_focus_.remove(t); }
HRESULT FakeController::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                  EventRegistrationToken* t) {
  return accelerator_.add(h, t);
}
HRESULT FakeController::remove_AcceleratorKeyPressed(EventRegistrationToken t) { return accelerator_.remove(t); }

HRESULT FakeController::get_ParentWindow(HWND* parent) {
  if (!parent) return E_POINTER;
  *parent = parent_;
  return S_OK;
}

HRESULT FakeController::put_ParentWindow(HWND parent) {
  QB_FAKE_UI_ONLY("put_ParentWindow");
  // Only the stored parent changes. From then on, parent_shown and screenshot_views_of find this
  // controller under the new parent. The bounds are not recomputed.
  parent_ = parent;
  log_event("controller_parent", {{"window", view_->window()}, {"parent", window_name(parent)}});
  return S_OK;
}

HRESULT FakeController::NotifyParentWindowPositionChanged() {
  QB_FAKE_UI_ONLY("NotifyParentWindowPositionChanged");
  QB_FAKE_OPEN(view_->closed());
  log_event("controller_moved", {{"window", view_->window()}, {"blank", blank_}});
  return S_OK;
}

HRESULT FakeController::Close() {
  QB_FAKE_UI_ONLY("Close");
  // A second Close returns S_OK without logging again or touching the handler lists.
  if (view_->closed()) return S_OK;
  view_->close();
  // Clearing the lists lets the controller drop its handlers once the view is closed.
  move_focus_.clear();
  got_focus_.clear();
  lost_focus_.clear();
  accelerator_.clear();
  log_event("controller_closed", {{"window", view_->window()}});
  return S_OK;
}

HRESULT FakeController::get_CoreWebView2(ICoreWebView2** view) {
  if (!view) return E_POINTER;
  *view = nullptr;
  // The out pointer is nulled first, so a caller that gets ERROR_INVALID_STATE on a closed view
  // still receives null.
  QB_FAKE_OPEN(view_->closed());
  *view = view_.get();
  (*view)->AddRef();
  return S_OK;
}

HRESULT FakeController::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) {
  if (!color) return E_POINTER;
  *color = background_;
  return S_OK;
}

HRESULT FakeController::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  QB_FAKE_UI_ONLY("put_DefaultBackgroundColor");
  background_ = color;
  log_event("controller_background", {{"window", view_->window()}, {"rgba", json::array({color.R, color.G, color.B, color.A})}});
  return S_OK;
}

}  // namespace qb_fake
