// The save dialog's prompt reading: any bytes, cut at line ends into the answer lines, read by
// one dialog after another (with the screen clear between them, as after each editor run)
// until no line is left. A plain model of the two prompts says what must be saved: numbers
// and words read as "%d" and "%s" read them, the rest of a line kept for the next read, the
// rest dropped after a refused answer, a name saved only when it fits 30 GBK bytes. map.txt
// must then hold exactly the records of the names the model saved, in order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "console/console.h"
#include "console/encoding.h"
#include "console/scripted_console.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "storage/level_file.h"

namespace {

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

class DialogModel {
 public:
  explicit DialogModel(const std::vector<std::string>& lines) : lines_(lines) {}

  bool lines_left() const { return next_ < lines_.size(); }
  std::size_t lines_read() const { return next_; }

  // One dialog; the GBK name it saves under, if any.
  std::optional<std::string> dialog() {
    for (;;) {  // the choice prompt, until a number comes
      if (!skip_blanks()) return std::nullopt;
      if (const std::optional<std::int64_t> number = take_number()) {
        if (*number != 1) return std::nullopt;
        break;
      }
      pending_.clear();
    }
    for (;;) {  // the name prompt, until a name fits
      if (!skip_blanks()) return std::nullopt;
      std::size_t end = 0;
      while (end < pending_.size() && !blank(pending_[end])) ++end;
      const std::string word = pending_.substr(0, end);
      pending_.erase(0, end);
      if (word.find('\0') == std::string::npos) {
        const std::optional<std::string> gbk = con::utf8_to_gbk(word);
        if (gbk && gbk->size() <= 30) {
          pending_.clear();  // a name taken drops the rest of its line
          return gbk;
        }
      }
      pending_.clear();
    }
  }

 private:
  bool skip_blanks() {
    for (;;) {
      std::size_t start = 0;
      while (start < pending_.size() && blank(pending_[start])) ++start;
      pending_.erase(0, start);
      if (!pending_.empty()) return true;
      if (!lines_left()) return false;
      pending_ = lines_[next_++] + "\n";
    }
  }

  // A sign and digits, taken off the front; the value is only compared with 1, so every value
  // past the 32-bit range may stand as one far off.
  std::optional<std::int64_t> take_number() {
    std::size_t at = pending_[0] == '+' || pending_[0] == '-' ? 1 : 0;
    if (at == pending_.size() || !digit(pending_[at])) return std::nullopt;
    std::int64_t value = 0;
    for (; at < pending_.size() && digit(pending_[at]); ++at)
      if (value < (INT64_C(1) << 40)) value = value * 10 + (pending_[at] - '0');
    if (pending_[0] == '-') value = -value;
    pending_.erase(0, at);
    return value;
  }

  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  std::string pending_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDir dir;  // the dialog saves into map.txt in the working directory
  std::remove("map.txt");
  level_reset_for_test();

  std::vector<std::string> lines;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  con::ScriptedConsole console;
  for (const std::string& line : lines) console.answer(line);
  console.end_input();
  DialogModel model(lines);
  std::string want;
  while (console.answers_left() > 0) {
    FUZZ_CHECK(model.lines_left());
    gotoxy(0, 43);  // the line below the last editor frame
    save_dialog("map.txt");
    con::cls();
    if (const std::optional<std::string> name = model.dialog()) {
      FUZZ_CHECK(name->size() <= 30);
      save_map(want, *name);
    }
    // Both read as many lines: what a line held past the answer was used before another came.
    FUZZ_CHECK(model.lines_read() == lines.size() - console.answers_left());
  }
  FUZZ_CHECK(!model.lines_left());

  std::string got;
  if (std::FILE* in = std::fopen("map.txt", "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) got.append(buf, n);
    std::fclose(in);
  }
  FUZZ_CHECK(got == want);
  return 0;
}
