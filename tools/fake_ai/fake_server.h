// The fake AI service's HTTP side: the routes of the four services and the
// token endpoint, key checks, scenario answers, the request log and the
// in-flight statistics. Handlers run on the server's thread pool.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "tools/common/burst_server.h"
#include "tools/fake_ai/jwt_check.h"
#include "tools/fake_ai/scenario.h"
#include "tools/fake_ai/wire_format.h"

namespace vantrel::fake_ai {

struct FakeServerOptions {
  Scenario scenario;
  std::map<std::string, std::string> keys;  // from the command line; win over the scenario's
  std::optional<std::filesystem::path> log_path;
  std::optional<std::filesystem::path> vertex_public_key;
};

class FakeServer {
 public:
  explicit FakeServer(FakeServerOptions settings);
  // Binds 127.0.0.1:port (0: a free one) and returns the port, or -1.
  int Bind(int port);
  // Serves until Stop().
  void Serve();
  void Stop();
  // Ends the process at once, between two request-log lines. Stop() would
  // wait for the workers, which sit in idle keep-alive connections for
  // seconds.
  [[noreturn]] void ExitNow();

 private:
  struct Outcome {
    int status = 200;
    std::string body;
  };

  void ServeService(Service service, const httplib::Request& request, httplib::Response& response,
                    const std::string& path_model);
  Outcome Answer(Service service, const httplib::Request& request, const std::string& path_model,
                 ordered_json& entry);
  // Waits before an answer as the rule asks.
  void Wait(const Rule& rule) const;
  void CheckAuth(Service service, const httplib::Request& request);
  void ServeModelList(Service service, const httplib::Request& request,
                      httplib::Response& response);
  void ServeToken(const httplib::Request& request, httplib::Response& response);
  void WriteLog(const ordered_json& entry);

  tools::BurstServer server_;
  RuleBook rules_;
  std::map<std::string, std::string> keys_;
  std::unique_ptr<JwtChecker> jwt_checker_;
  std::mutex log_mutex_;
  std::ofstream log_;
  std::mutex tokens_mutex_;
  std::set<std::string> tokens_;
  std::atomic<long> requests_{0};
  std::atomic<int> in_flight_{0};
  std::atomic<int> peak_in_flight_{0};
};

}  // namespace vantrel::fake_ai
