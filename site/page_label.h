// The names of a site run's page folders (pages/<label>): read from the
// page's path so that a person finds a page by its folder ("products-7",
// "home" for "/"), unique within the run and short enough for any file
// system, with room for the names the page's own files add.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// The label of every page (normalised addresses, in the run's order): the
// path and query in lower case, each run of characters other than letters,
// digits, '.' and '_' made one '-'; "home" when nothing is left. A label
// already given to an earlier page gets "-2", "-3", ... A long label is cut
// and ends in '~' and a hash of the address. The labels are drawn over the
// whole pages list, before any shard is taken, so that the shards of one
// list never share a label.
std::vector<std::string> PageLabels(const std::vector<std::string>& urls);

}  // namespace vantrel
