// BrowserSession, a browser session: launches one browser (or one
// persistent profile) through the driver, or uses a browser server's, gives
// it exactly one context with the configured device, viewport, user agent,
// headers, cookies and video recording, and hands out page wrappers. Used by
// one task at a time on the command's event loop. Without a usable ffmpeg a
// local session records no video (VideoRecordingProblem says why, once).
//
// Close() must be awaited before the session is dropped (WithBrowserSession
// does it on every path); destruction without it still ends a driver the
// session started, synchronously, as a last resort.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_options.h"
#include "browser/driver/objects.h"
#include "browser/page_session.h"
#include "support/cleanup.h"
#include "support/farewell_on_interrupt.h"
#include "support/task.h"

namespace vantrel {

class BrowserSession {
 public:
  BrowserSession() = default;
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // Launches the browser (or opens a context in config.shared_browser) and
  // returns its context. Called once per session.
  Task<driver::BrowserContext> CreateContext(const BrowserOptions& config);
  // A new page wrapper on the context, already at "about:blank" (a fresh
  // page starts blank; go_to_blank also navigates there, for callers that
  // want the navigation's record and its settled load state).
  struct NewPageOptions {
    bool go_to_blank = true;
  };
  Task<std::shared_ptr<PageSession>> NewPage(NewPageOptions options);
  Task<std::shared_ptr<PageSession>> NewPage() { return NewPage(NewPageOptions{}); }
  // Closes the context, the browser and the session's own driver, then
  // deletes the videos of closed initial pages. A browser server's videos
  // are fetched into the video folder first (and removed from the server);
  // its browser stays open. Safe to call more than once.
  Task<void> Close();
  // Where the page's video is (or, for a browser server's, will be once the
  // session has closed) on this machine; none when not recording.
  std::optional<std::filesystem::path> VideoPath(const PageSession& page) const;

  const std::vector<std::shared_ptr<PageSession>>& pages() const { return pages_; }
  const std::optional<driver::BrowserContext>& context() const { return context_; }
  const DriverHandle& driver() const { return driver_; }
  bool recording() const { return recording_; }
  const std::vector<std::filesystem::path>& videos_to_delete() const { return videos_to_delete_; }

 private:
  Task<void> Launch(const driver::BrowserType& engine, const json& launch_options,
                    const json& context_options,
                    const std::optional<std::filesystem::path>& user_data_path);
  Task<void> OpenOnServer(const DriverHandle& driver, const std::string& engine_name,
                          bool engine_asked, const json& context_options);
  Task<void> FetchServerVideos(std::exception_ptr& first_failure);

  DriverHandle driver_;        // the driver in use
  DriverHandle owned_driver_;  // set when this session started it
  std::optional<driver::Browser> browser_;
  std::optional<driver::BrowserContext> context_;
  std::vector<std::shared_ptr<PageSession>> pages_;
  bool remove_first_ = false;
  bool recording_ = false;
  bool on_server_ = false;  // the browser is a browser server's
  std::filesystem::path video_dir_;
  std::chrono::milliseconds page_timeout_ = DEFAULT_PAGE_TIMEOUT;  // of every page
  std::vector<std::filesystem::path> videos_to_delete_;
  // A browser server's page videos, gathered as its pages open.
  std::vector<driver::Artifact> server_videos_;
  std::optional<driver::SubscriptionId> page_watch_;
  // Interrupted, the program has the server discard those videos.
  std::optional<interruption::FarewellOnInterrupt> server_farewell_;
};

// Launches a browser on config.shared_driver (a local one) for sessions to
// share through BrowserOptions::shared_browser; the caller closes it.
Task<BrowserHandle> LaunchSharedBrowser(const BrowserOptions& config);

// Runs `body(session)` on a fresh session and closes the session afterwards,
// also when the body fails.
template <typename Body>
auto WithBrowserSession(Body body) -> decltype(body(std::declval<BrowserSession&>())) {
  BrowserSession session;
  co_return co_await Finally([&] { return body(session); }, [&] { return session.Close(); });
}

}  // namespace vantrel
