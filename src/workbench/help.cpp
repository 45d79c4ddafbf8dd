// The key help. Over the editor screen it stands from column 21 (field cell 10) on row 3, so it
// covers whole cells; over the small picture it stands in the middle of the window, which from
// 80 x 24 up always has room for it.
#include "workbench/help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "console/console.h"
#include "workbench/keys.h"
#include "workbench/text_line.h"

namespace {

class HelpMode : public Mode {
 public:
  bool key(ModeHost&, const con::Input&) override {
    // The key only closes the help: it was pressed without the field in view.
    close_me();
    return true;
  }

  bool mouse(ModeHost&, const con::MouseEvent& e) override {
    if (e.kind == con::MouseEvent::press || e.kind == con::MouseEvent::wheel_up ||
        e.kind == con::MouseEvent::wheel_down)
      close_me();
    return true;
  }

  void draw(ModeHost&, const Canvas& c) override {
    const int count = static_cast<int>(lines_.size());
    const int width = con::text_width(lines_[0]);
    int top = 3;
    int left = 21;
    if (c.small) {
      top = std::max(0, (c.rows - count) / 2);
      left = std::max(0, (c.cols - width) / 2);
    }
    for (int i = 0; i < count && (!c.small || top + i < c.rows); ++i) {
      con::move_to(left, top + i);
      con::print(lines_[i]);
    }
  }

 private:
  const std::vector<std::string> lines_ = help_lines();
};

}  // namespace

std::vector<std::string> help_lines() {
  constexpr int kKeyColumns = 12;
  constexpr int kInner = 64;  // columns between "| " and " |"
  std::vector<std::string> lines;
  auto boxed = [&](std::string_view inner) {
    Text t;
    t.add("| ");
    t.add(inner);
    t.pad_to(2 + kInner);
    t.add(" |");
    lines.emplace_back(t.view());
  };
  const std::string rule = "+" + std::string(kInner + 2, '-') + "+";
  lines.push_back(rule);
  // TRANSLATORS: slot help_title
  boxed(tr("编辑器的按键（按任意键关闭本帮助）"));
  lines.push_back(rule);
  for (const KeyRow& row : key_table()) {
    if (row.help_keys == nullptr) continue;  // told in another row's line
    // A text longer than its column goes on over the next lines, broken at a blank: never cut.
    std::vector<std::string> parts = wrap_columns(tr(row.help), kInner - kKeyColumns);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Text t;
      if (i == 0) t.add(tr(row.help_keys));
      t.pad_to(kKeyColumns);
      t.add(parts[i]);
      boxed(t.view());
    }
  }
  // TRANSLATORS: slot help_title
  boxed(tr("画笔、j 填满矩形和 f 填充只用于地形：空、钢、砖、河、林"));
  lines.push_back(rule);
  return lines;
}

std::unique_ptr<Mode> help_mode() { return std::make_unique<HelpMode>(); }
