#pragma once
// The played page: what the front end in each window would do, reduced to
// what the host's side of the bridge can be held to. Each web view, once
// its first document has loaded, asks for a set of resources, tries
// navigations, windows and permissions the host must refuse, posts
// messages from foreign sources and malformed ones, and invokes commands
// through the same message form the page bridge script uses, reading the
// answers as that script does (a string message with the document's token).
// What the splash page does then depends on the scenario.
#include <string>

#include "com_support.h"
#include "fake_browser.h"

namespace qb_fake {

// QB_FAKE_WEBVIEW2_SCENARIO, read once:
//   handover          (default) splash invokes finish_splash after its
//                     check_admin answer (as in every scenario but
//                     "silent"); main saves downloads, asks a question,
//                     is minimised and restored, loses and regains the
//                     focus, invokes finish_splash once more after splash
//                     is gone, then closes itself as a user would
//   silent            no page invokes finish_splash: the watchdog must act;
//                     main closes itself once it has been shown and splash
//                     is gone
//   renderer-fails    main's page process exits, then after the reload
//                     exits again; main then closes
//   page-hangs        main's page hangs and the engine reports it every
//                     1.5 s; the user waits, the page answers, it hangs
//                     again and the user reloads it; main then closes
//   visibility        another program hides main, main's page hands over
//                     again (showing it); main then closes
//   small-screen      (the test runs it on a 1366 x 768 screen) main
//                     closes once shown
//   high-dpi          (a 1920 x 1080 screen at 144 DPI) main is then told
//                     its monitor changed to 192 DPI; main then closes
//   browser-fails     the browser process exits under both views
//   controller-fails  main's view cannot be made
//   engine-refuses    one request object and one response cannot be made
//   no-view22         a runtime without ICoreWebView2_22
//   console-end       Ctrl+C in a console once main is up
//   environment-denied / environment-other  the engine does not start:
//                     access denied, or another failure
//   no-runtime        the version query fails (no runtime installed)
//   no-runtime-null   the version query succeeds with no version
//   environment-fails the environment reports a failure to its handler
const std::string& scenario();

// Starts playing the page of a web view the host just received.
void play_page(const Ref<FakeWebView>& view);

}  // namespace qb_fake
