// The words for storage's reasons and the reader's findings: each code with its values as one
// sentence of the catalog, the system's errors in the user's language.
#include "editor/storage_words.h"

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "level/rules.h"
#ifdef _WIN32
#include "console/windows_reason.h"
#endif

namespace {

// Values go into the sentences as text, so each number is turned into plain decimal digits first.
std::string n(std::int64_t v) { return std::to_string(v); }

// The system's reason of a failure: an errno value, or a Windows error code.
std::string system_reason_text(const StorageReason& r) {
#ifdef _WIN32
  // A Windows code, when set, wins over the errno value; 0 stands for "no such code" and falls
  // through to the errno wording.
  if (r.windows_error != 0) return con::windows_reason(r.windows_error);
#endif
  return con::system_reason(r.error);
}

}  // namespace

// Which fields of `r` count depends on `r.what`: a case reads only the values its sentence names.
// The switch has no default, so a compiler that checks enum switches can point out a new code left
// without words.
std::string storage_text(const StorageReason& r) {
  switch (r.what) {
    case StorageFault::none: return {};
    case StorageFault::system: return system_reason_text(r);
    case StorageFault::not_regular: return trf("{1} 不是普通文件", {r.name});
    case StorageFault::read_back_differs: return trf("写入 {1} 的记录读回时与写入的不同", {r.name});
    case StorageFault::read_failed: return trf("无法读取文件：{1}", {system_reason_text(r)});
    case StorageFault::places_unknown: return tr("文件中关卡的位置无法确定，没有改动");
    // The count handed over by itself is the total, not the number asked for, since the total is
    // what is being counted: number 5 of total 3 gives "没有第 5 个关卡（共 3 个）".
    case StorageFault::no_record: return trn("没有第 {1} 个关卡（共 {2} 个）", r.total, {n(r.number), n(r.total)});
    case StorageFault::record_unreadable: return trf("第 {1} 个关卡无法读取，不能改动", {n(r.number)});
    case StorageFault::record_changed:
      return trf("第 {1} 个关卡已不是原来的那个（文件刚被改动过），没有改动", {n(r.number)});
    case StorageFault::stuck_at_end:
      return trf("第 {1} 个关卡在无法读取的关卡之后、文件的末尾，不能移走", {n(r.number)});
    case StorageFault::stuck_between: return trf("第 {1} 个关卡在两个无法读取的关卡之间，不能移走", {n(r.number)});
    case StorageFault::no_position:
      return trn("没有第 {1} 个位置（共 {2} 个关卡）", r.total, {n(r.number), n(r.total)});
    case StorageFault::position_between:
      return trf("第 {1} 个位置在无法读取的关卡之间，不能放在那里", {n(r.number)});
    case StorageFault::last_unreadable: return tr("文件的最后一个关卡无法读取，不能放在它之后");
    case StorageFault::first_unreadable: return tr("文件的第一个关卡无法读取，不能放在它之前");
    case StorageFault::check_mismatch: return tr("新文件读回时与预期的不同，没有改动");
    case StorageFault::bad_record: return tr("关卡记录的格式不对，没有改动");
    // This reason and the next say that the file has been rewritten. Keep that in the wording:
    // several others end in "没有改动", and a user who took these for the same would make the change
    // twice.
    case StorageFault::not_kept:
      return trf("文件已改写，但改动前的文件没能保留为 {1}~：{2}", {r.name, system_reason_text(r)});
    case StorageFault::not_flushed: return trf("文件已改写，但无法确认它已写到磁盘：{1}", {system_reason_text(r)});
    case StorageFault::name_unsavable: return tr("名字中有无法保存的字符");
    case StorageFault::name_empty: return tr("名字不能为空");
    // The limit is part of the catalog text, not a value of `r`. It counts bytes as stored: 15
    // Chinese characters at two GBK bytes each make 30.
    case StorageFault::name_too_long: return tr("名字太长（最多 30 字节）");
    case StorageFault::name_blank: return tr("名字中不能有空白字符");
  }
  return {};
}

// Passes on the code alone, so it suits reasons whose sentence takes no values, such as
// name_empty; one like no_record needs the full StorageReason for its numbers.
std::string storage_text(StorageFault fault) { return storage_text(StorageReason{fault}); }

// `d.a` and `d.b` change meaning with `d.what`: a limit, a byte, a count, a code or a coordinate.
std::string read_fault_text(const Diagnostic& d) {
  switch (d.what) {
    // The finding brings its own finished text, which is returned as it is, without a catalog
    // lookup.
    case ReadFault::worded: return d.text;
    case ReadFault::no_blank_start: return tr("文件应以一个空行开始");
    case ReadFault::name_too_long: return trf("关卡名太长（超过 {1} 字节）", {n(d.a)});
    // The cast keeps the low eight bits, so a byte held as a negative value still names the right
    // one: -55 becomes 201.
    case ReadFault::separator: return trf("这里应为一个空格，而不是 {1}", {hex_byte(static_cast<unsigned char>(d.a))});
    case ReadFault::terrain_space: return tr("地形行的每个数前应有一个空格");
    case ReadFault::leading_space: return tr("行首不应有空格");
    case ReadFault::one_space: return tr("数之间只能有一个空格");
    case ReadFault::too_many_values: return trn("这一行的数多于 {1} 个", d.a, {n(d.a)});
    case ReadFault::not_integer: return tr("这里应为一个十进制整数");
    case ReadFault::out_of_range: return tr("数值超出 32 位整数的范围");
    case ReadFault::incomplete: return tr("关卡记录不完整：文件在这里结束");
    case ReadFault::trailing_space: return tr("行尾多了一个空格");
    case ReadFault::value_count: return trn("这一行有 {1} 个数，应为 {2} 个", d.a, {n(d.a), n(d.b)});
    case ReadFault::byte_order_mark: return tr("文件开头有 UTF-8 字节顺序标记（已跳过）");
    case ReadFault::extra_blank: return tr("多余的空行");
    case ReadFault::terrain_code: return trf("地形代码 {1} 不是编辑器使用的代码（0、1、2、4、5）", {n(d.a)});
    // "这样的代码" points back to the terrain_code sentence, so this one makes sense only after it.
    case ReadFault::more_terrain: return trn("这个关卡的地形中还有 {1} 个这样的代码", d.a, {n(d.a)});
    case ReadFault::lf_only: return tr("行尾只有 LF，缺少 CR（按 LF 行尾读取）");
    case ReadFault::name_blank: return tr("关卡名中有空白字符");
    case ReadFault::name_utf8: return tr("关卡名是 UTF-8 而不是 GBK 编码（list 和编辑器会显示乱码）");
    case ReadFault::extra_line_end: return tr("最后一个地形行之后多了换行");
    case ReadFault::live_value: return trf("live 为 {1}，应为 0 或 1", {n(d.a)});
    case ReadFault::centre_range:
      // The finding carries just the centre; the bounds come from the rules' constants, so the
      // message follows them if they change.
      return trf("坦克中心（行 {1}，列 {2}）不在可放置的范围内（行 {3} 到 {4}，列 {5} 到 {6}）",
                 {n(d.a), n(d.b), n(rules::kCentreRowMin), n(rules::kCentreRowMax), n(rules::kCentreColMin),
                  n(rules::kCentreColMax)});
    case ReadFault::players_close:
      // Both numbers are squares, with no root taken: centres 3 rows and 2 columns apart give 9 +
      // 4 = 13. A distance equal to the limit is still too close.
      return trf("两个玩家坦克相距太近（距离的平方为 {1}，应大于 {2}）", {n(d.a), n(rules::kPlayerSpacingSquared)});
  }
  return {};
}

std::string diagnostic_text(std::string_view file, const Diagnostic& d) {
  const std::string line = n(d.line), column = n(d.column), message = read_fault_text(d);
  // Error and warning are two whole catalog sentences, not one with a word put in, so each can be
  // translated by itself.
  return d.error ? trf("{1}:{2}:{3}: 错误：{4}", {file, line, column, message})
                 : trf("{1}:{2}:{3}: 警告：{4}", {file, line, column, message});
}

std::string placing_text(const PlacingFault& f) {
  const std::string number = n(f.number), row = n(f.row), col = n(f.col);
  const std::string row_min = n(rules::kCentreRowMin), row_max = n(rules::kCentreRowMax);
  const std::string col_min = n(rules::kCentreColMin), col_max = n(rules::kCentreColMax);
  // The values fill {1} to {7} by position, so their order must match the sentence.
  switch (f.unit) {
    case PlacingFault::Unit::player:
      return trf("玩家 {1} 的坦克中心（行 {2}，列 {3}）不在可放置的范围内（行 {4} 到 {5}，列 {6} 到 {7}）",
                 {number, row, col, row_min, row_max, col_min, col_max});
    case PlacingFault::Unit::enemy:
      return trf("敌人 {1} 的坦克中心（行 {2}，列 {3}）不在可放置的范围内（行 {4} 到 {5}，列 {6} 到 {7}）",
                 {number, row, col, row_min, row_max, col_min, col_max});
    // A base is held only to the field, so the centre bounds worked out above are not used here.
    case PlacingFault::Unit::base: return trf("基地 {1}（行 {2}，列 {3}）不在场地之内", {number, row, col});
  }
  return {};
}
