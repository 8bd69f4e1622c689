#include "browser/browser_session.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include "browser/browser_names.h"
#include "browser/driver/driver.h"
#include "browser/driver/driver_error.h"
#include "browser/ffmpeg_link.h"
#include "browser/install.h"
#include "support/cleanup.h"

namespace vantrel {
namespace {

// The context events the page wrappers record; the driver sends them only
// once subscribed.
constexpr std::array<const char*, 6> PAGE_EVENTS = {"console",  "dialog",          "request",
                                                    "response", "requestFinished", "requestFailed"};

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

json Size(const std::pair<int, int>& dims) {
  return {{"width", dims.first}, {"height", dims.second}};
}

// Runs a closing step, ignoring a target that is already gone.
Task<void> CloseQuietly(Task<void> step, std::exception_ptr& first_failure) {
  try {
    co_await std::move(step);
  } catch (const std::exception& failure) {
    if (!driver::IsTargetClosedError(failure) && !first_failure)
      first_failure = std::current_exception();
  }
}

// What a launch needs, from the configuration and the driver's devices.
struct LaunchPlan {
  std::string engine_name;
  json launch_options;
  json context_options;
};

LaunchPlan PlanLaunch(const BrowserOptions& config, const driver::Driver& driver) {
  LaunchPlan plan;
  // Device descriptor: the context options and a default engine.
  plan.context_options = json::object();
  std::string device_engine;
  if (config.as_device) {
    const json devices = driver.DeviceDescriptors();
    auto device = devices.find(*config.as_device);
    if (device == devices.end()) throw Error("Unsupported device provided: " + *config.as_device);
    plan.context_options = *device;
    device_engine = plan.context_options.value("defaultBrowserType", "");
    plan.context_options.erase("defaultBrowserType");
  }

  std::optional<std::string> channel;
  if (config.browser_name && IsOneOf(BROWSER_NAMES, *config.browser_name)) {
    plan.engine_name = *config.browser_name;
  } else if (config.browser_name && IsOneOf(CHANNEL_NAMES, *config.browser_name)) {
    plan.engine_name = "chromium";
    channel = *config.browser_name;
  } else if (!config.browser_name && config.as_device) {
    plan.engine_name = device_engine.empty() ? std::string(DEFAULT_BROWSER) : device_engine;
  } else if (!config.browser_name) {
    plan.engine_name = DEFAULT_BROWSER;
  } else {
    throw Error("Unsupported browser name provided: " + *config.browser_name);
  }

  plan.launch_options = {{"headless", config.headless}};
  if (channel) plan.launch_options["channel"] = *channel;
  if (config.executable_path)
    plan.launch_options["executablePath"] =
        std::filesystem::absolute(*config.executable_path).string();
  if (plan.engine_name == "chromium" && config.window_pos) {
    plan.launch_options["args"] = json::array(
        {"--window-position=" + std::to_string(static_cast<long long>(config.window_pos->first)) +
         "," + std::to_string(static_cast<long long>(config.window_pos->second))});
  }

  json& context_options = plan.context_options;
  if (config.viewport_dims) context_options["viewport"] = Size(*config.viewport_dims);
  if (config.record_video_path) {
    json video = {{"dir", std::filesystem::absolute(*config.record_video_path).string()}};
    if (config.viewport_dims) video["size"] = Size(*config.viewport_dims);
    context_options["recordVideo"] = video;
  }
  if (config.user_agent) {
    context_options["userAgent"] = *config.user_agent;
  } else if (context_options.value("userAgent", "").empty()) {
    context_options["userAgent"] = DEFAULT_USER_AGENT;
  }
  if (!config.headers.empty()) {
    json headers = json::array();
    for (const auto& [name, value] : config.headers)
      headers.push_back({{"name", name}, {"value", value}});
    context_options["extraHTTPHeaders"] = headers;
  }
  return plan;
}

// Runs launch; when the driver refuses it, installs the engine's managed
// build with force and runs it once more. An explicit executable cannot be
// cured by installing the managed build: its failure stands.
Task<void> LaunchOrInstall(const BrowserOptions& config, const std::string& engine_name,
                           std::function<Task<void>()> launch) {
  std::string refusal;
  try {
    co_await launch();
  } catch (const driver::DriverError& launch_failure) {
    // An explicit executable cannot be cured by installing the managed build.
    if (config.executable_path) throw;
    refusal = launch_failure.what();
  }
  if (refusal.empty()) co_return;
  // Installing happens only when asked for.
  if (!config.install_missing) {
    throw Error(NoUsableBrowserMessage(engine_name, refusal.substr(0, refusal.find('\n'))));
  }
  // For a channel this installs the Chromium build, not the channel.
  const auto install_path = InstallPath();
  std::cout << "Launching " << engine_name << " failed; installing its managed build into "
            << (install_path ? install_path->string() : std::string("(no install folder)"))
            << " ..." << std::endl;
  co_await Install(engine_name, {.force = true});
  co_await launch();
}

// A browser server's recordings of a session that will not be fetched:
// closing the context ends them, then the server deletes each. Without this
// they would stay in the server's artifacts folder until its browser closes.
Task<void> DiscardServerVideos(std::optional<driver::BrowserContext> context,
                               std::vector<driver::Artifact> videos) {
  try {
    if (context) co_await context->Close();
  } catch (const std::exception&) {
    // A context already gone has ended its recordings too.
  }
  for (const driver::Artifact& video : videos) {
    try {
      co_await video.Delete();
    } catch (const std::exception&) {
      // The others may still go.
    }
  }
}

}  // namespace

BrowserSession::~BrowserSession() {
  // Close() was not awaited: the driver handle's release ends a driver this
  // session started; its browsers end with it.
  if (page_watch_ && driver_) driver_->connection()->Unsubscribe(*page_watch_);
  std::error_code ignored;
  for (const auto& video : videos_to_delete_) std::filesystem::remove(video, ignored);
}

Task<driver::BrowserContext> BrowserSession::CreateContext(const BrowserOptions& config) {
  if (driver_ || browser_ || context_) {
    throw Error("Trying to call CreateCtx on already created QuaveBrowser_async.");
  }
  page_timeout_ = config.page_timeout;
  DriverHandle started;
  if (!config.shared_driver) started = co_await driver::Driver::StartFor(config);
  const DriverHandle& driver = config.shared_driver ? config.shared_driver : started;
  // Video is a convenience: without a usable ffmpeg the session records
  // none. A browser server records with its own.
  BrowserOptions settings = config;
  if (settings.record_video_path && !driver->remote() && VideoRecordingProblem())
    settings.record_video_path.reset();
  co_await OnFailure(
      [&]() -> Task<void> {
        const LaunchPlan plan = PlanLaunch(settings, *driver);
        if (settings.record_video_path) {
          recording_ = true;
          video_dir_ = std::filesystem::absolute(*settings.record_video_path);
        }
        driver_ = driver;
        owned_driver_ = started;
        const driver::BrowserType engine = driver->playwright().Engine(plan.engine_name);
        if (driver->remote()) {
          co_await OpenOnServer(driver, plan.engine_name, config.browser_name.has_value(),
                                plan.context_options);
        } else if (config.shared_browser && !config.user_data_path) {
          context_ = co_await config.shared_browser->NewContext(plan.context_options);
        } else {
          co_await LaunchOrInstall(config, plan.engine_name, [&]() -> Task<void> {
            co_await Launch(engine, plan.launch_options, plan.context_options,
                            config.user_data_path);
          });
        }
        for (const char* event : PAGE_EVENTS) co_await context_->UpdateSubscription(event, true);
        if (config.cookies && config.cookies->is_array() && !config.cookies->empty()) {
          co_await context_->AddCookies(*config.cookies);
        }
      },
      // Nothing stays half-open: the session is as empty as before.
      [&]() -> Task<void> {
        if (page_watch_) driver->connection()->Unsubscribe(*page_watch_);
        page_watch_.reset();
        server_videos_.clear();
        on_server_ = false;
        if (context_ && (driver->remote() || config.shared_browser)) {
          std::exception_ptr ignored;
          co_await CloseQuietly(context_->Close(), ignored);
        }
        browser_.reset();
        context_.reset();
        recording_ = false;
        remove_first_ = false;
        driver_.reset();
        owned_driver_.reset();
        if (started) co_await started->Stop();
      });
  co_return *context_;
}

Task<BrowserHandle> LaunchSharedBrowser(const BrowserOptions& config) {
  if (!config.shared_driver || config.shared_driver->remote()) {
    throw Error("A shared browser needs a local driver to launch it on.");
  }
  const LaunchPlan plan = PlanLaunch(config, *config.shared_driver);
  const driver::BrowserType engine = config.shared_driver->playwright().Engine(plan.engine_name);
  std::optional<driver::Browser> browser;
  co_await LaunchOrInstall(config, plan.engine_name, [&]() -> Task<void> {
    browser = co_await engine.Launch(plan.launch_options);
  });
  co_return std::make_shared<driver::Browser>(*browser);
}

Task<void> BrowserSession::Launch(const driver::BrowserType& engine, const json& launch_options,
                                  const json& context_options,
                                  const std::optional<std::filesystem::path>& user_data_path) {
  browser_.reset();
  context_.reset();
  if (!user_data_path) {
    browser_ = co_await engine.Launch(launch_options);
    context_ = co_await browser_->NewContext(context_options);
    co_return;
  }
  json options = context_options;
  options.update(launch_options);
  context_ = co_await engine.LaunchPersistentContext(
      std::filesystem::absolute(*user_data_path).string(), options);
  remove_first_ = true;
}

Task<void> BrowserSession::OpenOnServer(const DriverHandle& driver, const std::string& engine_name,
                                        bool engine_asked, const json& context_options) {
  // The server launched its browser: launch settings do not apply.
  const driver::Browser browser = *driver->playwright().PreLaunchedBrowser();
  if (engine_asked && browser.Name() != engine_name) {
    throw Error("The browser server at " + driver->endpoint() + " runs " + browser.Name() +
                ", not " + engine_name + ".");
  }
  on_server_ = true;
  context_ = co_await browser.NewContext(context_options);
  if (!recording_) co_return;
  // The server records into its own folder; each page's video is known
  // from its creation and fetched when the session closes.
  page_watch_ = driver->connection()->Subscribe(
      context_->guid(),
      [this, connection = driver->connection()](const std::string& method, const json& params) {
        if (method != "page") return;
        if (auto video = driver::Page(connection, driver::RefGuid(params, "page")).Video())
          server_videos_.push_back(*video);
      });
  server_farewell_.emplace([this] { return DiscardServerVideos(context_, server_videos_); });
}

Task<void> BrowserSession::FetchServerVideos(std::exception_ptr& first_failure) {
  const std::vector<driver::Artifact> videos = std::move(server_videos_);
  server_videos_.clear();
  for (const driver::Artifact& video : videos) {
    try {
      co_await video.Download(video_dir_ / std::filesystem::path(video.AbsolutePath()).filename());
      co_await video.Delete();
    } catch (const std::exception&) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
}

std::optional<std::filesystem::path> BrowserSession::VideoPath(const PageSession& page) const {
  if (!recording_) return std::nullopt;
  const auto video = page.page().Video();
  if (!video) return std::nullopt;
  const std::filesystem::path path = video->AbsolutePath();
  if (on_server_) return video_dir_ / path.filename();
  return path;
}

Task<std::shared_ptr<PageSession>> BrowserSession::NewPage(NewPageOptions options) {
  if (!context_) throw Error("NewPage needs a context: call CreateCtx first.");
  const driver::Page page = co_await context_->NewPage();
  auto wrapper = std::make_shared<PageSession>(page, page_timeout_);
  if (options.go_to_blank) co_await wrapper->GoTo("about:blank");
  if (remove_first_) {
    // A persistent profile opens with a page of its own; only the new one stays.
    for (const driver::Page& initial : context_->Pages()) {
      if (initial.guid() == page.guid()) continue;
      if (recording_) {
        if (auto video = initial.Video()) videos_to_delete_.emplace_back(video->AbsolutePath());
      }
      co_await initial.Close();
    }
    remove_first_ = false;
  }
  pages_.push_back(wrapper);
  co_return wrapper;
}

Task<void> BrowserSession::Close() {
  std::exception_ptr failure;
  if (page_watch_ && driver_) driver_->connection()->Unsubscribe(*page_watch_);
  page_watch_.reset();
  if (context_) {
    const driver::BrowserContext context = *context_;
    context_.reset();
    co_await CloseQuietly(context.Close(), failure);
  }
  co_await FetchServerVideos(failure);
  server_farewell_.reset();
  if (browser_) {
    const driver::Browser browser = *browser_;
    browser_.reset();
    co_await CloseQuietly(browser.Close(), failure);
  }
  if (owned_driver_) {
    const DriverHandle driver = std::move(owned_driver_);
    owned_driver_.reset();
    co_await CloseQuietly(driver->Stop(), failure);
  }
  driver_.reset();
  std::error_code ignored;
  for (const auto& video : videos_to_delete_) {
    if (std::filesystem::exists(video, ignored)) std::filesystem::remove(video, ignored);
  }
  videos_to_delete_.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantrel
