// fake_ai: a stand-in for the AI services on 127.0.0.1 that answers from a
// scenario file (see README.md). The first line on standard output is the
// port, printed once the server listens.
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "tools/fake_ai/fake_server.h"

namespace {

constexpr const char* USAGE =
    "usage: fake_ai --scenario FILE [--port N] [--log FILE]\n"
    "               [--anthropic-key K] [--openai-key K] [--azure-key K] [--gemini-key K]\n"
    "               [--vertex-public-key PEM_FILE]\n";

int BadUsage(const std::string& message) {
  std::cerr << "fake_ai: " << message << "\n" << USAGE;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantrel::fake_ai;
  FakeServerOptions settings;
  std::string scenario_path;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << USAGE;
      return 0;
    }
    if (i + 1 >= argc) return BadUsage(flag + " needs a value");
    std::string value = argv[++i];
    if (flag == "--scenario") {
      scenario_path = value;
    } else if (flag == "--port") {
      try {
        port = std::stoi(value);
      } catch (const std::exception&) {
        return BadUsage("--port needs a number");
      }
      if (port < 0 || port > 65535) return BadUsage("--port must be between 0 and 65535");
    } else if (flag == "--log") {
      settings.log_path = value;
    } else if (flag == "--vertex-public-key") {
      settings.vertex_public_key = value;
    } else if (flag == "--anthropic-key" || flag == "--openai-key" || flag == "--azure-key" ||
               flag == "--gemini-key") {
      settings.keys[flag.substr(2, flag.size() - 6)] = value;
    } else {
      return BadUsage("unknown argument: " + flag);
    }
  }
  if (scenario_path.empty()) return BadUsage("--scenario is required");

  // SIGINT and SIGTERM end the process from a thread of their own.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::unique_ptr<FakeServer> server;
  try {
    settings.scenario = ReadScenarioFile(scenario_path);
    server = std::make_unique<FakeServer>(std::move(settings));
  } catch (const std::exception& error) {
    std::cerr << "fake_ai: " << error.what() << "\n";
    return 2;
  }
  int bound = server->Bind(port);
  if (bound < 0) {
    std::cerr << "fake_ai: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server->ExitNow();
  });
  std::printf("%d\n", bound);
  std::fflush(stdout);
  server->Serve();
  // Serve() also returns on its own failure; wake the stopper so it can be joined.
  kill(getpid(), SIGTERM);
  stopper.join();
  return 0;
}
