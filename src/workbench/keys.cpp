// The table of the editor's keys, and the texts made from it for the small picture's panel and
// the --help text (the key help composes its box from it in help.cpp). A key that two rows name
// (K erases as k does, and steps the module back as the left arrow does) goes where the first
// of them sends it; both send it to the editor commands.
#include "workbench/keys.h"

#include <algorithm>

#include "catalog/catalog.h"
#include "console/screen.h"

namespace {

using con::NamedKey;

// The texts are looked up in the catalog where they are shown. The key help's lines stand in a
// box of fixed width that fills the 80 x 24 window: a key column of 12 and 52 columns for what
// the keys do. The panel's hints share lines of 28 columns (key_panel_line).
constexpr KeyRow kRows[] = {
    {.action = KeyAction::tool, .bytes = "wasdWASD",
     .help_keys = "w a s d",
     // TRANSLATORS: slot help_line
     .help = tr_mark("移动光标（大写亦可；上/下方向键亦可）"),
     .panel_line = 0,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("wasd 光标"),
     .usage_line = 0, .usage = tr_mark("w/a/s/d 移动光标"),
     .manual = {tr_mark("w a s d 或 W A S D")}},
    // Told in the help's line of w a s d, and in --help with the fast moves.
    {.action = KeyAction::jump, .arrows = "HP", .manual = {tr_mark("上下方向键")}},
    {.action = KeyAction::editor, .bytes = "MK", .arrows = "MK",
     // TRANSLATORS: slot help_keys
     .help_keys = tr_mark("右/左方向键"),
     // TRANSLATORS: slot help_line
     .help = tr_mark("切换模块；左方向键同时删除光标处，同 k"),
     .panel_line = 1,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("←/→ 模块"),
     .usage_line = 0, .usage = tr_mark("左/右 方向键 切换模块"),
     .manual = {tr_mark("右方向键或 M"), tr_mark("左方向键或 K")}},
    {.action = KeyAction::tool, .bytes = "jJ",
     .help_keys = "j",
     // TRANSLATORS: slot help_line
     .help = tr_mark("放置当前模块"),
     .panel_line = 0,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("j 放置"),
     .usage_line = 0, .usage = tr_mark("j 放置"),
     .manual = {tr_mark("j 或 J")}},
    {.action = KeyAction::editor, .bytes = "kK",
     .help_keys = "k",
     // TRANSLATORS: slot help_line
     .help = tr_mark("删除中心在光标处的坦克，及光标处的基地和地形"),
     .panel_line = 0,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("k 删除"),
     .usage_line = 0, .usage = tr_mark("k 删除"),
     .manual = {tr_mark("k 或 K")}},
    {.action = KeyAction::editor, .bytes = "p",
     .help_keys = "p",
     // TRANSLATORS: slot help_line
     .help = tr_mark("完成编辑，然后选择是否保存"),
     .panel_line = 1,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("p 完成"),
     .usage_line = 0, .usage = tr_mark("p 完成"),
     .manual = {"p"}},
    {.action = KeyAction::history, .bytes = "u",
     .help_keys = "u",
     // TRANSLATORS: slot help_line
     .help = tr_mark("撤销"),
     .usage_line = 1, .usage = tr_mark("u 撤销"),
     .manual = {"u"}},
    {.action = KeyAction::history, .bytes = "\x12",
     .help_keys = "Ctrl-R",
     // TRANSLATORS: slot help_line
     .help = tr_mark("重做"),
     .usage_line = 1, .usage = tr_mark("Ctrl-R 重做"),
     .manual = {"Ctrl-R"}},
    {.action = KeyAction::list, .bytes = "o",
     .help_keys = "o",
     // TRANSLATORS: slot help_line
     .help = tr_mark("打开已保存的关卡（列表中按 / 按名字筛选）"),
     .usage_line = 1, .usage = tr_mark("o 打开关卡"),
     .manual = {"o"}},
    {.action = KeyAction::tool, .bytes = "bB",
     .help_keys = "b",
     // TRANSLATORS: slot help_line
     .help = tr_mark("画笔开关：打开时和光标每移一格时，都铺上当前地形"),
     .manual = {tr_mark("b 或 B")}},
    {.action = KeyAction::tool, .bytes = "vV",
     .help_keys = "v",
     // TRANSLATORS: slot help_line
     .help = tr_mark("标记矩形的一角；光标移到对角后按 j 填满矩形"),
     .panel_line = 4,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("v 选框"),
     .usage_line = 2, .usage = tr_mark("v 标记矩形后 y 复制、x 剪切"),
     .manual = {tr_mark("v 或 V")}},
    {.action = KeyAction::tool, .bytes = "\x1b",
     // TRANSLATORS: slot help_keys
     .help_keys = tr_mark("v 或 Esc"),
     // TRANSLATORS: slot help_line
     .help = tr_mark("取消标记"),
     .manual = {"Esc"}},
    {.action = KeyAction::clipboard, .bytes = "yx",
     // TRANSLATORS: slot help_keys
     .help_keys = tr_mark("v 后 y / x"),
     // TRANSLATORS: slot help_line
     .help = tr_mark("复制 / 剪切矩形（地形及中心在其中的坦克、基地）"),
     .panel_line = 4,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("y 复制 x 剪切"),
     .manual = {tr_mark("y 和 x")}},
    {.action = KeyAction::clipboard, .bytes = "g",
     .help_keys = "g",
     // TRANSLATORS: slot help_line
     .help = tr_mark("显示粘贴处（光标为左上角），再按 g 粘贴，Esc 取消"),
     .panel_line = 4,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("g 粘贴"),
     .usage_line = 2, .usage = tr_mark("g 粘贴（再按 g 放下，Esc 取消）"),
     .manual = {"g"}},
    {.action = KeyAction::tool, .bytes = "fF",
     .help_keys = "f",
     // TRANSLATORS: slot help_line
     .help = tr_mark("把光标处相连的同种地形换成当前地形"),
     .manual = {tr_mark("f 或 F")}},
    {.action = KeyAction::play, .bytes = "tT",
     .help_keys = "t",
     // TRANSLATORS: slot help_line
     .help = tr_mark("试玩本关（Esc 或 q 结束，关卡不变）"),
     .panel_line = 2,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("t 试玩"),
     .manual = {tr_mark("t 或 T")}},
    {.action = KeyAction::symmetry, .bytes = "m",
     .help_keys = "m",
     // TRANSLATORS: slot help_line
     .help = tr_mark("对称：关、左右、上下、四向轮换；放置和删除也在对称处"),
     .panel_line = 2,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("m 对称"),
     .usage_line = 3, .usage = tr_mark("m 对称放置"),
     .manual = {"m"}},
    {.action = KeyAction::jump, .bytes = "0123456789",
     .help_keys = "0-9",
     // TRANSLATORS: slot help_line
     .help = tr_mark("选模块：0空 1钢 2砖 3河 4林 5/6 1p/2p 7敌 8/9 基地"),
     .panel_line = 3,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("0-9 模块"),
     .usage_line = 3, .usage = tr_mark("0-9 选模块"),
     .manual = {tr_mark("0 至 9")}},
    {.action = KeyAction::jump, .named = {NamedKey::home, NamedKey::end, NamedKey::page_up, NamedKey::page_down},
     .help_keys = "Home/End",
     // TRANSLATORS: slot help_line
     .help = tr_mark("到行首/行尾；PgUp/PgDn 上移/下移十行"),
     .panel_line = 3, .panel = "Home/End PgUp/PgDn",
     .usage_line = 3, .usage = tr_mark("Home/End PgUp/PgDn 上/下 方向键 快速移动"),
     .manual = {tr_mark("Home、End"), tr_mark("Page Up、Page Down")}},
    {.action = KeyAction::help, .bytes = "?",
     .help_keys = "?",
     // TRANSLATORS: slot help_line
     .help = tr_mark("显示本帮助"),
     .panel_line = 1,
     // TRANSLATORS: slot panel_hint
     .panel = tr_mark("? 帮助"),
     .usage_line = 1, .usage = tr_mark("? 显示全部按键"),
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
// TRANSLATORS: the end of the first key line of --help, before the additions' keys
constexpr const char* kUsageEnds[kUsageLines] = {tr_mark("；"), "", "", ""};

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
    text += tr(row.panel);
  }
  return text;
}

std::string key_panel_hint(int byte) {
  con::Input in;
  in.code = byte;
  const KeyRow* row = key_row(in);
  return row != nullptr && row->panel != nullptr ? tr(row->panel) : "";
}

std::string key_usage_text() {
  // TRANSLATORS: the heading of the key lines of --help; the lines after it are indented as wide
  const std::string heading = tr("编辑:  ");
  const std::string indent(static_cast<std::size_t>(con::text_width(heading)), ' ');
  // TRANSLATORS: between two keys' parts of a key line of --help
  const std::string comma = tr("，");
  std::string text;
  for (int line = 0; line < kUsageLines; ++line) {
    text += line == 0 ? heading : indent;
    bool first = true;
    for (const KeyRow& row : kRows) {
      if (row.usage_line != line) continue;
      if (!first) text += comma;
      text += tr(row.usage);
      first = false;
    }
    text += tr(kUsageEnds[line]);
    // The end shares its text with the status line's separator, which may end in a blank.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += '\n';
  }
  return text;
}
