// The table of the editor's keys, and the texts made from it for the small picture's panel and
// the --help text (the key help composes its box from it in help.cpp). A key that two rows name
// (K erases as k does, and steps the module back as the left arrow does) goes where the first
// of them sends it; both send it to the editor commands.
#include "workbench/keys.h"

#include <algorithm>

namespace {

using con::NamedKey;

constexpr KeyRow kRows[] = {
    {KeyAction::tool, "wasdWASD", "", {}, "w a s d", "移动光标（大写亦可；上/下方向键亦可）", 0, "wasd 光标", 0,
     "w/a/s/d 移动光标", {"w a s d 或 W A S D"}},
    // Told in the line of w a s d in the help, and with the fast moves in --help.
    {KeyAction::jump, "", "HP", {}, nullptr, nullptr, -1, nullptr, -1, nullptr, {"上下方向键"}},
    {KeyAction::editor, "MK", "MK", {}, "右/左方向键", "切换模块；左方向键同时删除光标处，同 k", 1, "←/→ 模块", 0,
     "左/右 方向键 切换模块", {"右方向键或 M", "左方向键或 K"}},
    {KeyAction::tool, "jJ", "", {}, "j", "放置当前模块", 0, "j 放置", 0, "j 放置", {"j 或 J"}},
    {KeyAction::editor, "kK", "", {}, "k", "删除中心在光标处的坦克，及光标处的基地和地形", 0, "k 删除", 0, "k 删除",
     {"k 或 K"}},
    {KeyAction::editor, "p", "", {}, "p", "完成编辑，然后选择是否保存", 1, "p 完成", 0, "p 完成", {"p"}},
    {KeyAction::history, "u", "", {}, "u", "撤销", -1, nullptr, 1, "u 撤销", {"u"}},
    {KeyAction::history, "\x12", "", {}, "Ctrl-R", "重做", -1, nullptr, 1, "Ctrl-R 重做", {"Ctrl-R"}},
    {KeyAction::list, "o", "", {}, "o", "打开已保存的关卡（列表中按 / 按名字筛选）", -1, nullptr, 1, "o 打开关卡",
     {"o"}},
    {KeyAction::tool, "bB", "", {}, "b", "画笔开关：打开时和光标每移一格时，都铺上当前地形", -1, nullptr, -1,
     nullptr, {"b 或 B"}},
    {KeyAction::tool, "vV", "", {}, "v", "标记矩形的一角；光标移到对角后按 j 填满矩形", 4, "v 选框", 2,
     "v 标记矩形后 y 复制、x 剪切", {"v 或 V"}},
    {KeyAction::tool, "\x1b", "", {}, "v 或 Esc", "取消标记", -1, nullptr, -1, nullptr, {"Esc"}},
    {KeyAction::clipboard, "yx", "", {}, "v 后 y / x", "复制 / 剪切矩形（地形及中心在其中的坦克、基地）", 4,
     "y 复制 x 剪切", -1, nullptr, {"y 和 x"}},
    {KeyAction::clipboard, "g", "", {}, "g", "显示粘贴处（光标为左上角），再按 g 粘贴，Esc 取消", 4, "g 粘贴", 2,
     "g 粘贴（再按 g 放下，Esc 取消）", {"g"}},
    {KeyAction::tool, "fF", "", {}, "f", "把光标处相连的同种地形换成当前地形", -1, nullptr, -1, nullptr,
     {"f 或 F"}},
    {KeyAction::play, "tT", "", {}, "t", "试玩本关（Esc 或 q 结束，关卡不变）", 2, "t 试玩", -1, nullptr,
     {"t 或 T"}},
    {KeyAction::symmetry, "m", "", {}, "m", "对称：关、左右、上下、四向轮换；放置和删除也在对称处", 2, "m 对称", 3,
     "m 对称放置", {"m"}},
    {KeyAction::jump, "0123456789", "", {}, "0-9", "选模块：0空 1钢 2砖 3河 4林 5/6 1p/2p 7敌 8/9 基地", 3,
     "0-9 模块", 3, "0-9 选模块", {"0 至 9"}},
    {KeyAction::jump, "", "", {NamedKey::home, NamedKey::end, NamedKey::page_up, NamedKey::page_down}, "Home/End",
     "到行首/行尾；PgUp/PgDn 上移/下移十行", 3, "Home/End PgUp/PgDn", 3,
     "Home/End PgUp/PgDn 上/下 方向键 快速移动", {"Home、End", "Page Up、Page Down"}},
    {KeyAction::help, "?", "", {}, "?", "显示本帮助", 1, "? 帮助", 1, "? 显示全部按键", {"?"}},
};

bool names(const KeyRow& row, const con::Input& in) {
  switch (in.kind) {
    case con::Input::key:
      return in.code > 0 && in.code < 0x80 && row.bytes.find(static_cast<char>(in.code)) != std::string_view::npos;
    case con::Input::arrow:
      return in.code > 0 && in.code < 0x80 && row.arrows.find(static_cast<char>(in.code)) != std::string_view::npos;
    case con::Input::dropped:
      return in.named != NamedKey::none && std::find(std::begin(row.named), std::end(row.named), in.named) != std::end(row.named);
    default:
      return false;
  }
}

// The --help text's key lines: the first holds the keys of the editor without the additions,
// set off from the additions' keys after them by a semicolon.
constexpr int kUsageLines = 4;
constexpr const char* kUsageEnds[kUsageLines] = {"；", "", "", ""};

}  // namespace

std::span<const KeyRow> key_table() { return kRows; }

const KeyRow* key_row(const con::Input& in) {
  for (const KeyRow& row : kRows)
    if (names(row, in)) return &row;
  return nullptr;
}

std::string key_panel_line(int line) {
  // The clipboard's line keeps single blanks between its hints, to fit the panel's 28 columns.
  const char* const gap = line == 4 ? " " : "  ";
  std::string text;
  for (const KeyRow& row : kRows) {
    if (row.panel_line != line) continue;
    if (!text.empty()) text += gap;
    text += row.panel;
  }
  return text;
}

std::string key_panel_hint(int byte) {
  con::Input in;
  in.code = byte;
  const KeyRow* row = key_row(in);
  return row != nullptr && row->panel != nullptr ? row->panel : "";
}

std::string key_usage_text() {
  std::string text;
  for (int line = 0; line < kUsageLines; ++line) {
    text += line == 0 ? "编辑:  " : "       ";
    bool first = true;
    for (const KeyRow& row : kRows) {
      if (row.usage_line != line) continue;
      if (!first) text += "，";
      text += row.usage;
      first = false;
    }
    text += kUsageEnds[line];
    text += '\n';
  }
  return text;
}
