// The rectangle mark's mode: its keys are the tools' own (v, Esc, j) and the clipboard's (y, x),
// and it draws the marked corner and the outline on the picture shown, the editor screen or the
// small picture.
#include "workbench/mark.h"

#include "console/console.h"
#include "workbench/clipboard.h"
#include "workbench/tools.h"

namespace {

class MarkMode : public Mode {
 public:
  MarkMode(Tools& tools, Clipboard& clipboard) : tools_(tools), clipboard_(clipboard) {}

  bool key(ModeHost&, const con::Input& in) override {
    if (in.kind != con::Input::key) return false;
    const int k = in.code;
    if (k == kCopyKey || k == kCutKey) {
      clipboard_.take(k == kCutKey);
      close_me();
      return true;
    }
    if (k == kPasteKey) {
      // The paste's outline takes the mark's place: the key goes on to start it.
      close_me();
      return false;
    }
    if (k != 'v' && k != 'V' && k != con::kEscape && k != 'j' && k != 'J') return false;
    tools_.take_key(k);
    if (!tools_.marked()) close_me();
    return true;
  }

  bool mouse(ModeHost&, const con::MouseEvent&) override { return false; }

  void draw(ModeHost&, const Canvas& c) override { tools_.draw(c); }

  void close(ModeHost&) override { tools_.drop_mark(); }

 private:
  Tools& tools_;
  Clipboard& clipboard_;
};

}  // namespace

std::unique_ptr<Mode> mark_mode(Tools& tools, Clipboard& clipboard) {
  return std::make_unique<MarkMode>(tools, clipboard);
}
