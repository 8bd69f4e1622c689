#include "report/report_render.h"

#include "report/report_record.h"
#include "report/report_view.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/html_embed.h"
#include "support/html_render.h"
#include "support/json_write.h"
#include "support/open_in_browser.h"
#include "support/paths.h"
#include "support/run_folder.h"

namespace vantrel::report {
namespace {

namespace fs = std::filesystem;

// The shipped pictures the page shows, and no others: a run folder keeps
// what its report needs.
void CopyImages(const RunFolder& run, const std::vector<std::string>& pictures) {
  const fs::path source = TemplatesPath() / IMAGES_FOLDER;
  if (!fs::is_directory(source)) throw Error("Report images folder not found: " + source.string());
  const fs::path copy = run.Images();
  // A full disk is a fault of the machine like any failed write, not a bug.
  try {
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const std::string& picture : pictures) {
      // A text of the page that merely looks like a picture's name is none.
      const fs::path name = fs::path(picture).filename();
      std::error_code error;
      if (fs::is_regular_file(source / name, error)) fs::copy_file(source / name, copy / name);
    }
  } catch (const fs::filesystem_error& failure) {
    throw FileWriteError("Failed to copy the report's images to " + copy.string() + ": " +
                         failure.code().message() + ".");
  }
}

// The run folder, and the user's own target icon when it is a local file.
EmbedOptions EmbedPolicy(const ReportRecord& record, const fs::path& out_dir) {
  EmbedOptions options;
  options.allowed_roots = std::vector<fs::path>{out_dir};
  const std::string& icon = record.target_icon_url;
  if (!icon.empty() && SafeLink(icon).empty()) {
    if (auto path = LocalImagePath(icon, out_dir)) options.allowed_files.push_back(*path);
  }
  options.fallback_image = out_dir / DEFAULT_PICTURE;
  return options;
}

// The page rendered for embedding, before its pictures are inside.
constexpr const char* SCRATCH_PAGE = ".report_linked.html";

void RemoveScratchPage(const fs::path& page) {
  std::error_code ignored;
  fs::remove(page, ignored);
}

void Open(Log& log, const std::string& address) {
  if (auto reason = NoBrowserReason()) {
    log.Write("Not opening a browser (" + *reason + "); the report is at: " + address);
    return;
  }
  try {
    log.Write("Opening local report HTML in browser.");
    OpenInBrowser(address);
    log.Write("Open report HTML complete.");
  } catch (const std::exception& failure) {
    log.OnError({.msg = "WARNING: Failed to display report in browser ... ignoring.",
                 .exp = &failure,
                 .trace_info = TraceOf(failure)});
  }
}

}  // namespace

std::optional<std::string> Render(Log& log, const ViewInputs& inputs, const fs::path& template_path,
                                  RenderChoices choices) {
  const fs::path& out_dir = inputs.run_dir;
  const RunFolder run(out_dir);
  ordered_json values = TemplateData(inputs);
  CopyImages(run, ShownPictures(values));
  values["view"]["has_notice"] = choices.notice.has_value();
  values["view"]["notice"] = choices.notice.value_or("");
  auto variant = [&](bool as_pdf, bool linked) {
    ordered_json data = values;
    data["as_pdf"] = as_pdf;
    data["view"]["interactive"] = !as_pdf;
    data["view"]["linked_pictures"] = linked;
    return data;
  };
  const EmbedOptions embedding = EmbedPolicy(inputs.record, out_dir);
  // report.html and the print variant hold their pictures; report_full.html
  // links them from the run folder and says so.
  RenderTemplate(template_path, run.ReportFullPage(), variant(false, true));
  const fs::path report = fs::absolute(run.ReportPage());
  const fs::path linked = out_dir / SCRATCH_PAGE;
  try {
    RenderTemplate(template_path, linked, variant(false, false));
    EmbedLocalImages(linked, report, embedding);
    RenderTemplate(template_path, linked, variant(true, false));
    EmbedLocalImages(linked, run.ReportPrintPage(), embedding);
  } catch (const std::exception& failure) {
    RemoveScratchPage(linked);
    log.OnError({.msg = "Failed to create embedded report.",
                 .exp = &failure,
                 .trace_info = TraceOf(failure)});
    return std::nullopt;
  }
  RemoveScratchPage(linked);
  const std::string address = "file://" + report.string();
  if (choices.open_in_browser) Open(log, address);
  return address;
}

std::optional<std::string> WriteReport(const ReportInputs& inputs, summary::QualitySummary summary,
                                       RenderChoices choices, Log& log) {
  const RunFolder run(inputs.out_dir);
  ReportRecord record = Generate(inputs);
  WriteJsonFile(run.Report(), ToJson(record));
  std::optional<std::string> address =
      Render(log, ViewInputsOf(run, std::move(record), std::move(summary), choices.running),
             REPORT_TEMPLATE, std::move(choices));
  run.Stamp(meta_stamp::REPORT, log);
  return address;
}

}  // namespace vantrel::report
