#include "browser/driver/driver.h"

#include "browser/driver/driver_process.h"

namespace vantrel::driver {

Task<DriverHandle> Driver::Start() {
  auto executor = co_await asio::this_coro::executor;
  auto process = std::make_unique<DriverProcess>(executor);
  DriverHandle driver(new Driver());
  driver->process_ = process.get();
  driver->connection_ = Connection::Create(executor, std::move(process));
  driver->connection_->Start();
  // On failure the handle's destruction ends the child.
  co_await driver->Initialize();
  co_return driver;
}

Task<DriverHandle> Driver::Connect(std::unique_ptr<Transport> transport) {
  auto executor = co_await asio::this_coro::executor;
  DriverHandle driver(new Driver());
  driver->connection_ = Connection::Create(executor, std::move(transport));
  driver->connection_->Start();
  co_await driver->Initialize();
  co_return driver;
}

Task<void> Driver::Initialize() {
  json result = co_await connection_->Call("", "initialize", {{"sdkLanguage", "python"}});
  playwright_ = Playwright(connection_, result.at("playwright").at("guid").get<std::string>());
}

Driver::~Driver() {
  if (connection_) connection_->Close();
}

int Driver::pid() const { return process_ != nullptr ? process_->pid() : 0; }

Task<void> Driver::Stop() {
  if (stopped_) co_return;
  stopped_ = true;
  connection_->Close();
  if (process_ != nullptr) co_await process_->Stop();
}

}  // namespace vantrel::driver
