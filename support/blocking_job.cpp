/*
 * Creates, on first use, the two-thread pool that RunBlocking hands blocking work to.
 */
#include "support/blocking_job.h"

namespace vantrel {

asio::thread_pool& BlockingPool() {
  static asio::thread_pool pool(2);
  return pool;
}

}  // namespace vantrel
