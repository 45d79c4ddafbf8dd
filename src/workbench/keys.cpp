// The table of the editor's keys, and the texts made from it for the small picture's panel and
// the --help text (the key help composes its box from it in help.cpp). A key that two rows name
// (K erases as k does, and steps the module back as the left arrow does) goes where the first
// of them sends it; both send it to the editor commands.
#include "workbench/keys.h"

#include <algorithm>

namespace {

using con::NamedKey;

constexpr KeyRow kRows[] = {
    {.action = KeyAction::tool, .bytes = "wasdWASD",
     .help_keys = "w a s d", .help = "移动光标（大写亦可；上/下方向键亦可）",
     .panel_line = 0, .panel = "wasd 光标", .usage_line = 0, .usage = "w/a/s/d 移动光标",
     .manual = {"w a s d 或 W A S D"}},
    // Told in the help's line of w a s d, and in --help with the fast moves.
    {.action = KeyAction::jump, .arrows = "HP", .manual = {"上下方向键"}},
    {.action = KeyAction::editor, .bytes = "MK", .arrows = "MK",
     .help_keys = "右/左方向键", .help = "切换模块；左方向键同时删除光标处，同 k",
     .panel_line = 1, .panel = "←/→ 模块", .usage_line = 0, .usage = "左/右 方向键 切换模块",
     .manual = {"右方向键或 M", "左方向键或 K"}},
    {.action = KeyAction::tool, .bytes = "jJ",
     .help_keys = "j", .help = "放置当前模块",
     .panel_line = 0, .panel = "j 放置", .usage_line = 0, .usage = "j 放置",
     .manual = {"j 或 J"}},
    {.action = KeyAction::editor, .bytes = "kK",
     .help_keys = "k", .help = "删除中心在光标处的坦克，及光标处的基地和地形",
     .panel_line = 0, .panel = "k 删除", .usage_line = 0, .usage = "k 删除",
     .manual = {"k 或 K"}},
    {.action = KeyAction::editor, .bytes = "p",
     .help_keys = "p", .help = "完成编辑，然后选择是否保存",
     .panel_line = 1, .panel = "p 完成", .usage_line = 0, .usage = "p 完成",
     .manual = {"p"}},
    {.action = KeyAction::history, .bytes = "u",
     .help_keys = "u", .help = "撤销",
     .usage_line = 1, .usage = "u 撤销",
     .manual = {"u"}},
    {.action = KeyAction::history, .bytes = "\x12",
     .help_keys = "Ctrl-R", .help = "重做",
     .usage_line = 1, .usage = "Ctrl-R 重做",
     .manual = {"Ctrl-R"}},
    {.action = KeyAction::list, .bytes = "o",
     .help_keys = "o", .help = "打开已保存的关卡（列表中按 / 按名字筛选）",
     .usage_line = 1, .usage = "o 打开关卡",
     .manual = {"o"}},
    {.action = KeyAction::tool, .bytes = "bB",
     .help_keys = "b", .help = "画笔开关：打开时和光标每移一格时，都铺上当前地形",
     .manual = {"b 或 B"}},
    {.action = KeyAction::tool, .bytes = "vV",
     .help_keys = "v", .help = "标记矩形的一角；光标移到对角后按 j 填满矩形",
     .panel_line = 4, .panel = "v 选框", .usage_line = 2, .usage = "v 标记矩形后 y 复制、x 剪切",
     .manual = {"v 或 V"}},
    {.action = KeyAction::tool, .bytes = "\x1b",
     .help_keys = "v 或 Esc", .help = "取消标记",
     .manual = {"Esc"}},
    {.action = KeyAction::clipboard, .bytes = "yx",
     .help_keys = "v 后 y / x", .help = "复制 / 剪切矩形（地形及中心在其中的坦克、基地）",
     .panel_line = 4, .panel = "y 复制 x 剪切",
     .manual = {"y 和 x"}},
    {.action = KeyAction::clipboard, .bytes = "g",
     .help_keys = "g", .help = "显示粘贴处（光标为左上角），再按 g 粘贴，Esc 取消",
     .panel_line = 4, .panel = "g 粘贴", .usage_line = 2, .usage = "g 粘贴（再按 g 放下，Esc 取消）",
     .manual = {"g"}},
    {.action = KeyAction::tool, .bytes = "fF",
     .help_keys = "f", .help = "把光标处相连的同种地形换成当前地形",
     .manual = {"f 或 F"}},
    {.action = KeyAction::play, .bytes = "tT",
     .help_keys = "t", .help = "试玩本关（Esc 或 q 结束，关卡不变）",
     .panel_line = 2, .panel = "t 试玩",
     .manual = {"t 或 T"}},
    {.action = KeyAction::symmetry, .bytes = "m",
     .help_keys = "m", .help = "对称：关、左右、上下、四向轮换；放置和删除也在对称处",
     .panel_line = 2, .panel = "m 对称", .usage_line = 3, .usage = "m 对称放置",
     .manual = {"m"}},
    {.action = KeyAction::jump, .bytes = "0123456789",
     .help_keys = "0-9", .help = "选模块：0空 1钢 2砖 3河 4林 5/6 1p/2p 7敌 8/9 基地",
     .panel_line = 3, .panel = "0-9 模块", .usage_line = 3, .usage = "0-9 选模块",
     .manual = {"0 至 9"}},
    {.action = KeyAction::jump, .named = {NamedKey::home, NamedKey::end, NamedKey::page_up, NamedKey::page_down},
     .help_keys = "Home/End", .help = "到行首/行尾；PgUp/PgDn 上移/下移十行",
     .panel_line = 3, .panel = "Home/End PgUp/PgDn", .usage_line = 3, .usage = "Home/End PgUp/PgDn 上/下 方向键 快速移动",
     .manual = {"Home、End", "Page Up、Page Down"}},
    {.action = KeyAction::help, .bytes = "?",
     .help_keys = "?", .help = "显示本帮助",
     .panel_line = 1, .panel = "? 帮助", .usage_line = 1, .usage = "? 显示全部按键",
     .manual = {"?"}},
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
  const char* const gap = line == kPanelKeyLines - 1 ? " " : "  ";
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
