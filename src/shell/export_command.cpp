// The export command: reads the level as show and edit do (the same lookup, the same error
// lines), or every readable record of the file for --all, draws it (level_picture) and writes
// the file whole or not at all (picture_file). Every fault is one line on standard error.
#include "shell/export_command.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "editor/storage_words.h"
#include "shell/level_lookup.h"
#include "shell/level_picture.h"
#include "shell/picture_file.h"
#include "shell/text_out.h"
#include "storage/level_checks.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"

using text_out::Stream;

namespace {

// The scale a --scale word gives, or nothing after the message.
std::optional<int> scale_of(const std::optional<std::string>& word) {
  if (!word) return kPictureScaleDefault;
  int value = 0;
  bool digits = !word->empty() && word->size() <= 3;
  for (char c : *word) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) value = value * 10 + (c - '0');
  }
  if (digits && value >= kPictureScaleMin && value <= kPictureScaleMax) return value;
  usage_error(trf("--scale 应为 {1} 到 {2} 之间的整数（每格的像素数），而不是 {3}",
                  {std::to_string(kPictureScaleMin), std::to_string(kPictureScaleMax), text_out::arg_text(*word)}));
  return std::nullopt;
}

// Whether the two names are one file (both there).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code e;
  // The words as UTF-8 on Windows; on POSIX a path's bytes are taken as they are either way.
  const std::filesystem::path pa(std::u8string(a.begin(), a.end())), pb(std::u8string(b.begin(), b.end()));
  return std::filesystem::exists(pa, e) && std::filesystem::exists(pb, e) && std::filesystem::equivalent(pa, pb, e);
}

// The checks on OUT before anything is read: 0, or 2 after the message.
int out_refused(const std::string& file, const std::string& out) {
  const std::string refusal = picture_file_refusal(out);
  if (!refusal.empty()) {
    say_err(trf("无法写入 {1}：{2}", {text_out::arg_text(out), refusal}));
    return 2;
  }
  if (same_file(file, out)) {
    say_err(trf("不能把图片写到关卡文件 {1} 上", {text_out::arg_text(file)}));
    return 2;
  }
  return 0;
}

// Writes the picture's bytes (empty: it could not be made) and then the line that says what was
// written.
int write_picture(const std::string& out, const std::string& bytes, const std::string& said) {
  const std::string reason = bytes.empty() ? con::system_reason(ENOMEM) : picture_file_write(out, bytes);
  if (!reason.empty()) {
    say_err(trf("无法写入 {1}：{2}", {text_out::arg_text(out), reason}));
    return 2;
  }
  text_out::put(Stream::out, said + "\n");
  return text_out::finish() ? 0 : 2;
}

int export_one(const std::string& file, const std::string& level, const std::string& out, PictureFormat format,
               int scale) {
  if (const int status = out_refused(file, out); status != 0) return status;
  ReadLevel r;
  if (const int status = find_level(file, level_arg(level), r); status != 0) return status;
  const std::string name = name_text(r.level.name);
  const std::string bytes = level_picture(format, picture_field(r.level), scale, name);
  return write_picture(out, bytes,
                       trf("已把第 {1} 个关卡 {2} 画到 {3}（{4} × {5} 像素）",
                           {std::to_string(r.number), name, text_out::arg_text(out),
                            std::to_string(level_picture_width(scale)), std::to_string(level_picture_height(scale))}));
}

int export_all(const std::string& file, const std::string& out, PictureFormat format, int scale) {
  if (const int status = out_refused(file, out); status != 0) return status;
  if (!file_readable(file)) return 2;
  const std::string shown = text_out::arg_text(file);
  std::FILE* in = open_read(file);
  if (in == nullptr) {
    say_err(trf("无法读取 {1}：{2}", {shown, text_out::last_reason()}));
    return 2;
  }
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{in};
  std::int64_t left_out = 0;  // records not drawn: unreadable, or breaking the placing rules
  LevelReader reader(file_source(in), [&](const Diagnostic& d) {
    if (!d.error) return;
    ++left_out;
    text_out::put(Stream::err, diagnostic_text(shown, d) + "\n");
  });
  PictureSheet sheet(format, scale);
  ReadLevel r;
  while (reader.next(r)) {
    if (const std::optional<PlacingFault> why = placing_fault(r.level)) {
      ++left_out;
      say_err(trf("{1} 的第 {2} 个关卡（第 {3} 行）无法画出：{4}",
                  {shown, std::to_string(r.number), std::to_string(r.line), placing_text(*why)}));
      continue;
    }
    const std::size_t count = sheet.size() + 1;
    if (sheet.width(count) * sheet.height(count) > PictureSheet::kMostPixels) {
      say_err(trf("无法画出 {1} 的全部关卡：超过 {2} 像素（--scale 为 {3}，可以改小）",
                  {shown, std::to_string(PictureSheet::kMostPixels), std::to_string(scale)}));
      return 2;
    }
    const std::string name = name_text(r.level.name);
    sheet.add({r.number, name, picture_field(r.level)});
  }
  if (reader.read_failed()) {
    say_err(trf("无法读取 {1}：{2}", {shown, text_out::last_reason()}));
    return 2;
  }
  if (sheet.size() == 0) {
    say_err(trf("{1} 中没有可以画出的关卡", {shown}));
    return 2;
  }
  const long long drawn = static_cast<long long>(sheet.size());
  const int status = write_picture(out, sheet.bytes(),
                                   trn("已把 {1} 个关卡画到 {2}（{3} × {4} 像素）", drawn,
                                       {std::to_string(drawn), text_out::arg_text(out),
                                        std::to_string(sheet.width(sheet.size())),
                                        std::to_string(sheet.height(sheet.size()))}));
  return status == 0 && left_out > 0 ? 1 : status;
}

}  // namespace

int run_export(const std::vector<std::string>& args, bool all, const std::optional<std::string>& scale) {
  if (all) {
    if (args.empty()) return usage_error(tr("export --all 需要 OUT（.png 或 .svg 文件）"));
    if (args.size() > 2) return usage_error(tr("export --all 只要 FILE 和 OUT"));
  } else {
    if (args.size() < 2) return usage_error(tr("export 需要 LEVEL 和 OUT（.png 或 .svg 文件）"));
    if (args.size() > 3) return usage_error(tr("export 只要 FILE、LEVEL 和 OUT"));
  }
  const std::string& out = args.back();
  const std::optional<PictureFormat> format = picture_format_of(out);
  if (!format) return usage_error(trf("OUT 应以 .png 或 .svg 结尾，而不是 {1}", {text_out::arg_text(out)}));
  const std::optional<int> pixels = scale_of(scale);
  if (!pixels) return 2;
  const bool file_given = args.size() == (all ? 2u : 3u);
  const std::string file = file_given ? args[0] : "map.txt";
  if (all) return export_all(file, out, *format, *pixels);
  return export_one(file, args[file_given ? 1 : 0], out, *format, *pixels);
}
