// Working out a rewrite over bytes in memory: which pieces of the old file, in which order,
// make the new one. A file with a damaged record between readable ones, stale fields and a
// stray line end after the last record: every case must keep all of it but what it changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "level_record.h"
#include "storage/rewrite_plan.h"
#include "storage_said.h"

namespace {

// The pieces of the new file, put together from the old bytes.
std::string rebuilt(const std::string& old, const RewritePlan& plan) {
  std::string out;
  for (const RewritePiece& p : plan.pieces)
    out += old.substr(static_cast<std::size_t>(p.from), static_cast<std::size_t>(p.to - p.from)) + p.bytes;
  return out;
}

RewriteReadAt memory(const std::string& bytes) {
  return [&bytes](std::int64_t offset, char* buf, std::size_t size) -> std::ptrdiff_t {
    if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
    const std::size_t n = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(buf, bytes.data() + offset, n);
    return static_cast<std::ptrdiff_t>(n);
  };
}

std::int64_t length(const std::string& bytes) { return static_cast<std::int64_t>(bytes.size()); }

Record named(const std::string& name) {
  Record r;
  r.name = name;
  return r;
}

// Record 2 carries a dead tank's stale fields; record 3 has a value that is no number, on a
// line of the right count, so the lines after it stay where they were.
const std::string A = named("a").bytes();
const std::string B = [] {
  Record r = named("b");
  r.tanks[5] = "7 6 5 2 3 30 40 0\r\n";
  return r.bytes();
}();
const std::string U = [] {
  Record r = named("u");
  r.bases[1] = "0 x 0\r\n";
  return r.bytes();
}();
const std::string D = named("d").bytes();
const std::string T = "\r\n";  // a stray line end after the last record
const std::string X = named("new").bytes();
const std::string kFile = A + B + U + D + T;

struct Case {
  const char* name;
  RewriteEdit edit;
  std::string want;  // the new file; empty: refused with `reason`
  const char* reason = "";
};

class RewritePlanCases : public ::testing::TestWithParam<Case> {};

TEST_P(RewritePlanCases, KeepEveryByteButTheChange) {
  const Case& c = GetParam();
  RewritePlan plan;
  StorageReason reason;
  const bool ok = rewrite_plan(memory(kFile), length(kFile), c.edit, plan, reason);
  if (c.want.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(storage_text(reason), c.reason);
    return;
  }
  ASSERT_TRUE(ok) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(kFile, plan), c.want));
}

using K = RewriteEdit::Kind;
const std::string B2 = "\r\nbee" + B.substr(3);  // B's head, the new name, the rest of B

INSTANTIATE_TEST_SUITE_P(
    Rewrite, RewritePlanCases,
    ::testing::Values(
        Case{"RemoveFirst", {K::remove, 1, 0, ""}, B + U + D + T},
        Case{"RemoveMiddle", {K::remove, 2, 0, ""}, A + U + D + T},
        // Taken out, D would leave the damaged U last, where nothing can be put back.
        Case{"RemoveLastAfterTheDamagedOne", {K::remove, 4, 0, ""}, "",
             "第 4 个关卡在无法读取的关卡之后、文件的末尾，不能移走"},
        Case{"RemoveUnreadable", {K::remove, 3, 0, ""}, "", "第 3 个关卡无法读取，不能改动"},
        Case{"RemovePastTheEnd", {K::remove, 5, 0, ""}, "", "没有第 5 个关卡（共 4 个）"},
        Case{"RemoveZero", {K::remove, 0, 0, ""}, "", "没有第 0 个关卡（共 4 个）"},
        Case{"RenameKeepsStaleFields", {K::rename, 2, 0, "bee"}, A + B2 + U + D + T},
        Case{"ReplaceSecond", {K::replace, 2, 0, X}, A + X + U + D + T},
        Case{"MoveFirstToLast", {K::move, 1, 4, ""}, B + U + D + A + T},
        Case{"MoveLastAfterTheDamagedOne", {K::move, 4, 1, ""}, "",
             "第 4 个关卡在无法读取的关卡之后、文件的末尾，不能移走"},
        Case{"MoveDownPastTheDamagedOne", {K::move, 2, 3, ""}, A + U + B + D + T},

        Case{"MoveOneDown", {K::move, 1, 2, ""}, B + A + U + D + T},
        Case{"MoveToPositionZero", {K::move, 1, 0, ""}, "", "没有第 0 个位置（共 4 个关卡）"},
        Case{"MoveToPastTheEnd", {K::move, 1, 5, ""}, "", "没有第 5 个位置（共 4 个关卡）"},
        Case{"InsertAtTheEnd", {K::insert, 0, 5, X}, A + B + U + D + X + T},
        Case{"InsertFirst", {K::insert, 0, 1, X}, X + A + B + U + D + T},
        Case{"InsertPastTheEnd", {K::insert, 0, 6, X}, "", "没有第 6 个位置（共 4 个关卡）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewritePlan, RemoveAndReplaceGiveBackTheOldRecord) {
  for (RewriteEdit edit : {RewriteEdit{K::remove, 2, 0, ""}, RewriteEdit{K::replace, 2, 0, X}}) {
    RewritePlan plan;
    StorageReason reason;
    ASSERT_TRUE(rewrite_plan(memory(kFile), length(kFile), edit, plan, reason)) << reason;
    EXPECT_TRUE(same_bytes(plan.record, B));
  }
}

TEST(RewritePlan, AnExpectedNameThatIsNoLongerThereChangesNothing) {
  RewritePlan plan;
  StorageReason reason;
  EXPECT_FALSE(rewrite_plan(memory(kFile), length(kFile), {K::remove, 2, 0, "", "a"}, plan, reason));
  EXPECT_EQ(storage_text(reason), "第 2 个关卡已不是原来的那个（文件刚被改动过），没有改动");
  EXPECT_TRUE(rewrite_plan(memory(kFile), length(kFile), {K::remove, 2, 0, "", "b"}, plan, reason)) << reason;
}

TEST(RewritePlan, MovingToItsOwnPlaceChangesNothing) {
  RewritePlan plan;
  StorageReason reason;
  ASSERT_TRUE(rewrite_plan(memory(kFile), length(kFile), {K::move, 2, 2, ""}, plan, reason));
  EXPECT_TRUE(plan.unchanged);
}

// Two damaged records in a row: no place between them can be told; and after a damaged last
// record, a record put at the end would be read as part of it.
TEST(RewritePlan, RefusesPlacesThatCannotBeTold) {
  const std::string two = A + U + U + D;
  RewritePlan plan;
  StorageReason reason;
  EXPECT_FALSE(rewrite_plan(memory(two), length(two), {K::move, 1, 2, ""}, plan, reason));
  EXPECT_EQ(storage_text(reason), "第 2 个位置在无法读取的关卡之间，不能放在那里");
  ASSERT_TRUE(rewrite_plan(memory(two), length(two), {K::move, 1, 3, ""}, plan, reason)) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(two, plan), U + U + A + D));

  const std::string cut = A + B + D.substr(0, 500);
  EXPECT_FALSE(rewrite_plan(memory(cut), length(cut), {K::move, 1, 3, ""}, plan, reason));
  EXPECT_EQ(storage_text(reason), "文件的最后一个关卡无法读取，不能放在它之后");
  ASSERT_TRUE(rewrite_plan(memory(cut), length(cut), {K::move, 1, 2, ""}, plan, reason)) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(cut, plan), B + A + D.substr(0, 500)));
}

// A readable record between two damaged ones, or after a damaged one at the end, stays: taken
// away, it would leave places that nothing can be put in, so it could not be put back.
TEST(RewritePlan, KeepsARecordThatCouldNotBePutBack) {
  const std::string between = A + U + B + U + D;
  RewritePlan plan;
  StorageReason reason;
  for (const RewriteEdit& edit : {RewriteEdit{K::remove, 3, 0, ""}, RewriteEdit{K::move, 3, 1, ""},
                                  RewriteEdit{K::move, 3, 5, ""}}) {
    EXPECT_FALSE(rewrite_plan(memory(between), length(between), edit, plan, reason));
    EXPECT_EQ(storage_text(reason), "第 3 个关卡在两个无法读取的关卡之间，不能移走");
  }
  // What leaves it where it is may be done.
  EXPECT_TRUE(rewrite_plan(memory(between), length(between), {K::rename, 3, 0, "z"}, plan, reason)) << reason;
  EXPECT_TRUE(rewrite_plan(memory(between), length(between), {K::move, 3, 3, ""}, plan, reason)) << reason;
  EXPECT_TRUE(plan.unchanged);
  // A neighbour that is readable keeps the place apart.
  ASSERT_TRUE(rewrite_plan(memory(between), length(between), {K::remove, 1, 0, ""}, plan, reason)) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(between, plan), U + B + U + D));
}

// Whatever stands before the first record (a byte-order mark, an empty line too many) stays
// first: a record put first goes after it, and the next record after the new one.
TEST(RewritePlan, PutsAFirstRecordAfterWhatStandsBeforeIt) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Front {
    std::string file;
    RewriteEdit edit;
    std::string want;
  };
  const Front cases[] = {
      {bom + A + B + D, {K::move, 3, 1, ""}, bom + D + A + B},
      {bom + A + B + D, {K::insert, 0, 1, X}, bom + X + A + B + D},
      {bom + "\r\n" + A + B, {K::move, 2, 1, ""}, bom + B + "\r\n" + A},
      {"\r\n" + A + B, {K::move, 2, 1, ""}, B + "\r\n" + A},
      {bom, {K::insert, 0, 1, X}, bom + X},
      {bom + U + A, {K::insert, 0, 1, X}, bom + X + U + A},
  };
  for (const Front& c : cases) {
    RewritePlan plan;
    StorageReason reason;
    ASSERT_TRUE(rewrite_plan(memory(c.file), length(c.file), c.edit, plan, reason)) << reason;
    const std::string made = rebuilt(c.file, plan);
    EXPECT_TRUE(same_bytes(made, c.want));
    EXPECT_TRUE(rewrite_check(memory(made), length(made), memory(c.file), plan, reason)) << reason;
  }
  // A damaged first record that does not start with its line end would run on from the new
  // record's terrain line.
  const std::string headless = bom + A.substr(2) + B;
  RewritePlan plan;
  StorageReason reason;
  EXPECT_FALSE(rewrite_plan(memory(headless), length(headless), {K::insert, 0, 1, X}, plan, reason));
  EXPECT_EQ(storage_text(reason), "文件的第一个关卡无法读取，不能放在它之前");
}

// The new file is read back before it is put in place: one that does not read as the edit
// meant (a record run into the next line, one lost, one too many) is refused.
TEST(RewritePlan, TheCheckFindsANewFileThatDoesNotReadAsMeant) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string file = bom + A + B + D;
  RewritePlan plan;
  StorageReason reason;
  ASSERT_TRUE(rewrite_plan(memory(file), length(file), {K::move, 3, 1, ""}, plan, reason)) << reason;
  const std::string glued = D + bom + A + B;  // the mark between D's terrain line and A
  const std::string renamed = bom + named("z").bytes() + A + B;
  for (const std::string& wrong : {glued, bom + D + A, bom + D + A + B + B, renamed, bom + A + D + B}) {
    EXPECT_FALSE(rewrite_check(memory(wrong), length(wrong), memory(file), plan, reason));
    EXPECT_EQ(storage_text(reason), "新文件读回时与预期的不同，没有改动");
  }
  const std::string right = bom + D + A + B;
  EXPECT_TRUE(rewrite_check(memory(right), length(right), memory(file), plan, reason)) << reason;
}

// Line ends of LF alone are read too; the records keep theirs, and a lone CR at the very end
// stays at the end.
TEST(RewritePlan, KeepsTheFilesOwnLineEnds) {
  auto lf = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != '\r') out += c;
    return out;
  };
  const std::string file = lf(A) + lf(B) + "\r";
  RewritePlan plan;
  StorageReason reason;
  ASSERT_TRUE(rewrite_plan(memory(file), length(file), {K::move, 2, 1, ""}, plan, reason)) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(file, plan), lf(B) + lf(A) + "\r"));
  ASSERT_TRUE(rewrite_plan(memory(file), length(file), {K::rename, 1, 0, "z"}, plan, reason)) << reason;
  EXPECT_TRUE(same_bytes(rebuilt(file, plan), "\nz" + lf(A).substr(2) + lf(B) + "\r"));
}

// The plan reads only as far as an edit needs and holds the records away from it as runs:
// over a longer file with damaged records here and there, every edit that may be made gives
// the records' list with that edit made, whichever records it names.
TEST(RewritePlan, AnyRecordOfALongerFile) {
  std::vector<std::string> records;
  for (int i = 1; i <= 14; ++i) {
    Record r = named("r" + std::to_string(i));
    if (i == 4 || i == 9) r.tanks[2] = "0 0 0\r\n";  // damaged, between readable ones
    records.push_back(r.bytes());
  }
  const auto joined = [&](const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& r : list) out += r;
    return out + T;
  };
  const std::string file = joined(records);
  const auto readable = [](std::int64_t k) { return k != 4 && k != 9; };
  const auto planned = [&](const RewriteEdit& edit, const std::vector<std::string>& want) {
    RewritePlan plan;
    StorageReason reason;
    ASSERT_TRUE(rewrite_plan(memory(file), length(file), edit, plan, reason))
        << static_cast<int>(edit.kind) << " " << edit.record << " " << edit.position << ": " << reason;
    const std::string made = plan.unchanged ? file : rebuilt(file, plan);
    EXPECT_TRUE(same_bytes(made, joined(want)))
        << static_cast<int>(edit.kind) << " " << edit.record << " " << edit.position;
    if (!plan.unchanged) {
      EXPECT_TRUE(rewrite_check(memory(made), length(made), memory(file), plan, reason)) << reason;
    }
  };
  const std::int64_t n = static_cast<std::int64_t>(records.size());
  for (std::int64_t k = 1; k <= n; ++k) {
    const auto at = [&](std::int64_t i) { return static_cast<std::ptrdiff_t>(i - 1); };
    if (readable(k)) {
      std::vector<std::string> want = records;
      want.erase(want.begin() + at(k));
      planned({K::remove, k, 0, ""}, want);
      want = records;
      want[static_cast<std::size_t>(k - 1)] = "\r\nzz" + records[static_cast<std::size_t>(k - 1)].substr(2 + std::to_string(k).size() + 1);
      planned({K::rename, k, 0, "zz"}, want);
      for (std::int64_t p = 1; p <= n; ++p) {
        want = records;
        const std::string moving = want[static_cast<std::size_t>(k - 1)];
        want.erase(want.begin() + at(k));
        want.insert(want.begin() + at(p), moving);
        planned({K::move, k, p, ""}, want);
      }
    } else {
      RewritePlan plan;
      StorageReason reason;
      EXPECT_FALSE(rewrite_plan(memory(file), length(file), {K::remove, k, 0, ""}, plan, reason));
      EXPECT_EQ(storage_text(reason), "第 " + std::to_string(k) + " 个关卡无法读取，不能改动");
    }
  }
  for (std::int64_t p = 1; p <= n + 1; ++p) {
    std::vector<std::string> want = records;
    want.insert(want.begin() + static_cast<std::ptrdiff_t>(p - 1), X);
    planned({K::insert, 0, p, X}, want);
  }
}

TEST(RewritePlan, RefusesBytesTheFileCannotHold) {
  StorageReason reason;
  for (const char* name : {"", "a b", "a\tb", "0123456789012345678901234567890"}) {
    EXPECT_FALSE(rewrite_edit_fits({K::rename, 1, 0, name}, reason)) << name;
  }
  EXPECT_TRUE(rewrite_edit_fits({K::rename, 1, 0, "\xb9\xd8"}, reason));
  EXPECT_FALSE(rewrite_edit_fits({K::insert, 0, 1, "no line end"}, reason));
  EXPECT_FALSE(rewrite_edit_fits({K::replace, 1, 0, "\r\n\r\n0 0"}, reason));
  EXPECT_TRUE(rewrite_edit_fits({K::insert, 0, 1, X}, reason));
}

}  // namespace
