// The rectangle mark's mode: its keys are the tools' own (v, Esc, j), and it draws the marked
// corner and the outline on the picture shown, the editor screen or the small picture.
#include "workbench/mark.h"

#include "workbench/tools.h"

namespace {

constexpr int kEsc = 0x1B;

class MarkMode : public Mode {
 public:
  bool key(ModeHost&, const con::Input& in) override {
    if (in.kind != con::Input::key) return false;
    const int k = in.code;
    if (k != 'v' && k != 'V' && k != kEsc && k != 'j' && k != 'J') return false;
    tools_take_key(k);
    int row = 0, col = 0;
    if (!tools_mark(row, col)) close_me();
    return true;
  }

  bool mouse(ModeHost&, const con::MouseEvent&) override { return false; }

  void draw(ModeHost&, const Canvas& c) override { tools_draw(c); }

  void close(ModeHost&) override { tools_drop_mark(); }
};

}  // namespace

std::unique_ptr<Mode> mark_mode() { return std::make_unique<MarkMode>(); }
