#include "browser/forced_install.h"

#include <boost/asio/io_context.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/execute.hpp>
#include <boost/process/v2/process.hpp>

#include "browser/driver/driver_process.h"
#include "support/errors.h"

namespace vantrel {

namespace bp = boost::process::v2;

// Runs the driver's own installer with the inherited environment, which
// carries the browsers path of the install folder.
void ForceInstallEngine(const std::string& engine) {
  boost::asio::io_context context;
  const auto node = bp::environment::find_executable("node");
  if (node.empty()) throw Error("Error during browser installation: " + engine + " (node is missing)");
  bp::process installer(context, node.string(),
                        std::vector<std::string>{driver::DriverScriptPath().string(), "install", "--with-deps",
                                                 "--force", engine});
  if (installer.wait() != 0) throw Error("Error during browser installation: " + engine);
}

}  // namespace vantrel
