// The key help. Over the editor screen it stands from column 21 (field cell 10) on row 3, so it
// covers whole cells; over the small picture it stands in the middle of the window, which from
// 80 x 24 up always has room for it.
#include "workbench/help.h"

#include <algorithm>

#include "console/console.h"
#include "workbench/status.h"
#include "workbench/workbench.h"

namespace {

class HelpMode : public Mode {
 public:
  bool key(Workbench&, const con::Input&) override {
    // The key only closes the help: it was pressed without the field in view.
    close_me();
    return true;
  }

  bool mouse(Workbench&, const con::MouseEvent& e) override {
    if (e.kind == con::MouseEvent::press || e.kind == con::MouseEvent::wheel_up ||
        e.kind == con::MouseEvent::wheel_down)
      close_me();
    return true;
  }

  void draw(Workbench&, const Canvas& c) override {
    int count = 0;
    const std::string* lines = status_help_lines(count);
    const int width = con::text_width(lines[0]);
    int top = 3;
    int left = 21;
    if (c.small) {
      top = std::max(0, (c.rows - count) / 2);
      left = std::max(0, (c.cols - width) / 2);
    }
    for (int i = 0; i < count && (!c.small || top + i < c.rows); ++i) {
      con::move_to(left, top + i);
      con::print(lines[i]);
    }
  }
};

}  // namespace

std::unique_ptr<Mode> help_mode() { return std::make_unique<HelpMode>(); }
