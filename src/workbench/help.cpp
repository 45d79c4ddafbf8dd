// The key help. Over the editor screen it stands from column 21 (field cell 10) on row 3, so it
// covers whole cells; over the small picture it stands in the middle of the window, which from
// 80 x 24 up always has room for it.
#include "workbench/help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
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
  struct Entry {
    const char* keys;
    const char* what;
  };
  static constexpr Entry kEntries[] = {
      {"w a s d", "移动光标（大写亦可；上/下方向键亦可）"},
      {"右/左方向键", "切换模块；左方向键同时删除光标处，同 k"},
      {"j", "放置当前模块"},
      {"k", "删除中心在光标处的坦克，及光标处的基地和地形"},
      {"p", "完成编辑，然后选择是否保存"},
      {"u", "撤销"},
      {"Ctrl-R", "重做"},
      {"o", "打开已保存的关卡（列表中按 / 按名字筛选）"},
      {"b", "画笔开关：打开时和光标每移一格时，都铺上当前地形"},
      {"v", "标记矩形的一角；光标移到对角后按 j 填满矩形"},
      {"v 或 Esc", "取消标记"},
      {"v 后 y / x", "复制 / 剪切矩形（地形及中心在其中的坦克、基地）"},
      {"g", "显示粘贴处（光标为左上角），再按 g 粘贴，Esc 取消"},
      {"f", "把光标处相连的同种地形换成当前地形"},
      {"t", "试玩本关（Esc 或 q 结束，关卡不变）"},
      {"m", "对称：关、左右、上下、四向轮换；放置和删除也在对称处"},
      {"0-9", "选模块：0空 1钢 2砖 3河 4林 5/6 1p/2p 7敌 8/9 基地"},
      {"Home/End", "到行首/行尾；PgUp/PgDn 上移/下移十行"},
      {"?", "显示本帮助"},
  };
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
  boxed("编辑器的按键（按任意键关闭本帮助）");
  lines.push_back(rule);
  for (const Entry& e : kEntries) {
    Text t;
    t.add(e.keys);
    t.pad_to(kKeyColumns);
    t.add(e.what);
    boxed(t.view());
  }
  boxed("画笔、j 填满矩形和 f 填充只用于地形：空、钢、砖、河、林");
  lines.push_back(rule);
  return lines;
}

std::unique_ptr<Mode> help_mode() { return std::make_unique<HelpMode>(); }
