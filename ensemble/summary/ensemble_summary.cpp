/*
 * Gathers finished members into cell counts and area tables, carries that state between processes
 * as bytes, and writes the summary files from it. Add and Merge do their reading and checking
 * first and touch the shared counts and the member map last, so a failure while reading leaves the
 * state unchanged. Pack and Merge must go through the same fields in the same order. With two or
 * more members, Write reads their last maps again, so their folders must still be readable then.
 */
#include "ensemble/summary/ensemble_summary.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "ensemble/summary/pairwise_agreement.h"
#include "ensemble/summary/summary_grids.h"
#include "output/file_replacement.h"

namespace tervano::ensemble {

namespace fs = std::filesystem;

namespace {

// Merge compares this text before it reads any figure, so a change to the order or width of the
// packed fields needs a different text here.
constexpr std::string_view PACK_MAGIC = "tervano ensemble summary 1\n";

// The place of a year in this list is its slot in the cell counts: a last year of 3 gives {1, 2,
// 3} with every_year, so year 2 is slot 1, and {3} without, so year 3 is slot 0. Year 0 is never
// kept.
std::vector<int> Years_kept(int last_year, bool every_year) {
  if (last_year < 1) return {};
  if (!every_year) return {last_year};
  std::vector<int> years;
  for (int y = 1; y <= last_year; ++y) years.push_back(y);
  return years;
}

// Bytes of plain values, one after the other.
class PackWriter {
 public:
  template <class Value>
  void Put(const Value& value) {
    // The object's raw bytes are copied, so Value has to be trivially copyable and the reader must
    // ask for the same width.
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  template <class Value>
  void Put_array(const Value* values, std::size_t count) {
    Put<std::uint64_t>(count);
    bytes_.append(reinterpret_cast<const char*>(values), count * sizeof(Value));
  }
  void Put_text(std::string_view text) { Put_array(text.data(), text.size()); }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class PackReader {
 public:
  explicit PackReader(std::string_view bytes) : bytes_(bytes) {}
  template <class Value>
  Value Get() {
    Value value;
    std::memcpy(&value, Take(sizeof value), sizeof value);
    return value;
  }
  template <class Value>
  std::vector<Value> Get_array() {
    const auto count = Get<std::uint64_t>();
    // Dividing the size keeps a huge count from overflowing count * sizeof(Value), and stops it
    // before the vector is allocated.
    if (count > bytes_.size() / sizeof(Value)) Fail();
    std::vector<Value> values(count);
    std::memcpy(values.data(), Take(count * sizeof(Value)), count * sizeof(Value));
    return values;
  }
  std::string Get_text() {
    const std::vector<char> text = Get_array<char>();
    return {text.begin(), text.end()};
  }
  void Expect(std::string_view text) {
    if (std::string_view(Take(text.size()), text.size()) != text) Fail();
  }
  bool At_end() const { return used_ == bytes_.size(); }
  [[noreturn]] static void Fail() {
    throw std::runtime_error("the summaries to merge are cut short or of another program");
  }

 private:
  const char* Take(std::size_t length) {
    // used_ never exceeds the size, so the subtraction cannot wrap, whereas used_ + length could.
    if (length > bytes_.size() - used_) Fail();
    const char* at = bytes_.data() + used_;
    used_ += length;
    return at;
  }
  std::string_view bytes_;
  std::size_t used_ = 0;
};

}  // namespace

// Initialisation follows the declaration order in the class: the frame reads from folders_, the
// kept years need the frame, and the counts need both. Reordering the fields would use some before
// they are set.
EnsembleSummary::EnsembleSummary(EnsembleFolders folders)
    : folders_(std::move(folders)),
      frame_(Read_study_frame(folders_.study_folder, folders_.demand_file, folders_.region_file)),
      kept_years_(Years_kept(frame_.Last_year(), folders_.every_year)),
      counts_(static_cast<int>(kept_years_.size()), frame_.Types(), frame_.Cells()) {}

void EnsembleSummary::Add(const FinishedMember& finished) {
  const int index = finished.index;
  const fs::path& folder = finished.folder;
  if (members_.count(index) != 0)
    throw std::runtime_error("member " + std::to_string(index) + " is summarised already");
  const int years = frame_.Last_year();
  Member member{folder, {}};
  member.areas.cells.assign(static_cast<std::size_t>(years + 1) * frame_.sets * frame_.Types(), 0);
  // Year 0 is the initial map, the same for each member, so it is counted from the frame.
  Count_areas(frame_, 0, frame_.initial, member.areas);
  // Every map is read before any count changes, so that a member whose
  // files cannot be read leaves the summaries as they were.
  std::vector<std::vector<std::uint8_t>> kept;
  for (int y = 1; y <= years; ++y) {
    std::vector<std::uint8_t> positions =
        frame_.Positions(Read_run_map(folder / ("cov_all." + std::to_string(y)), frame_));
    Count_areas(frame_, y, positions, member.areas);
    // This test has to pick the same years as Years_kept, because the place in kept becomes the
    // slot.
    if (y == years || folders_.every_year) kept.push_back(std::move(positions));
  }
  for (std::size_t slot = 0; slot < kept.size(); ++slot)
    counts_.Add_map(static_cast<int>(slot), kept[slot], frame_.initial);
  members_.emplace(index, std::move(member));
}

std::string EnsembleSummary::Pack() const {
  PackWriter pack;
  pack.Put_text(PACK_MAGIC);
  pack.Put<std::int64_t>(frame_.Cells());
  pack.Put<std::int64_t>(frame_.Types());
  pack.Put<std::int64_t>(frame_.sets);
  pack.Put<std::int64_t>(frame_.Last_year());
  pack.Put<std::int64_t>(static_cast<std::int64_t>(kept_years_.size()));
  pack.Put<std::uint64_t>(members_.size());
  for (const auto& [index, member] : members_) {
    pack.Put<std::int64_t>(index);
    pack.Put_text(member.folder.string());
    pack.Put_array(member.areas.cells.data(), member.areas.cells.size());
  }
  const auto counts = counts_.Buffer();
  pack.Put_array(counts.data(), counts.size());
  return pack.Take();
}

void EnsembleSummary::Merge(std::string_view packed) {
  PackReader in(packed);
  if (in.Get_text() != PACK_MAGIC) PackReader::Fail();
  for (const std::int64_t expected :
       {static_cast<std::int64_t>(frame_.Cells()), static_cast<std::int64_t>(frame_.Types()),
        static_cast<std::int64_t>(frame_.sets), static_cast<std::int64_t>(frame_.Last_year()),
        static_cast<std::int64_t>(kept_years_.size())})
    if (in.Get<std::int64_t>() != expected)
      throw std::runtime_error("the summaries to merge are of another ensemble");
  std::map<int, Member> arriving;
  const auto count = in.Get<std::uint64_t>();
  for (std::uint64_t m = 0; m < count; ++m) {
    const auto index = static_cast<int>(in.Get<std::int64_t>());
    // Braces evaluate their parts left to right, so the folder text is taken before the areas, as
    // Pack put them.
    Member member{in.Get_text(), {in.Get_array<std::int64_t>()}};
    if (member.areas.cells.size() !=
        static_cast<std::size_t>(frame_.Last_year() + 1) * frame_.sets * frame_.Types())
      PackReader::Fail();
    // The first test catches a member already held, the second one that occurs twice in the bytes.
    // Arrivals wait in their own map until the rest has been checked.
    if (members_.count(index) != 0 || !arriving.emplace(index, std::move(member)).second)
      throw std::runtime_error("member " + std::to_string(index) + " is summarised twice");
  }
  const std::vector<std::uint32_t> counts = in.Get_array<std::uint32_t>();
  if (!in.At_end() || counts.size() != counts_.Buffer().size()) PackReader::Fail();
  counts_.Merge(counts);
  members_.merge(arriving);
}

void EnsembleSummary::Write() {
  // Cleared first, so that after a failed or empty write the list names no file of an earlier one.
  written_.clear();
  if (members_.empty()) return;
  written_ = Write_summary_grids(frame_, counts_, kept_years_, folders_.out);
  std::vector<const MemberAreas*> areas;
  std::vector<MemberFolder> folders;
  // The map iterates by rising index, which makes the tables independent of the order of arrival.
  for (const auto& [index, member] : members_) {
    areas.push_back(&member.areas);
    folders.push_back({index, member.folder});
  }
  Replace_file((folders_.out / "areas.csv").string(), Areas_csv(frame_, areas));
  written_.push_back("areas.csv");
  Replace_file((folders_.out / "agreement.csv").string(),
               Agreement_csv(frame_, folders_.study_folder, folders));
  written_.push_back("agreement.csv");
}

std::unique_ptr<SummarySink> Ensemble_summaries(const EnsembleOptions& options,
                                                const std::filesystem::path& study_folder,
                                                const std::filesystem::path& out) {
  return std::make_unique<EnsembleSummary>(EnsembleFolders{study_folder, out, options.demand_file,
                                                           options.region_file, options.members,
                                                           options.every_year, options.large});
}

}  // namespace tervano::ensemble
