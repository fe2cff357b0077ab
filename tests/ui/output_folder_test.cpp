// The window's output folder: a run writes everything it writes there and
// leaves the study folder as it was; the results views and "View LOG-file"
// read the run from there; another study area writes into itself again.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "controls.h"
#include "results_view.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using OutputFolderTest = WindowTest;

// The regular files of a folder, by name, with their bytes.
std::map<std::string, std::string> Files_in(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = Read_file(entry.path().string());
  return files;
}

TEST_F(OutputFolderTest, RunWritesIntoTheChosenFolderAndTheWindowReadsItThere) {
  Write_study_area();
  const auto study_area = Files_in(".");
  Open_window();
  EXPECT_FALSE(form_->OutputLabel->isVisible());
  form_->Set_output_folder("scenario");
  const QString out = QString::fromStdString((dir_ / "scenario").string());
  EXPECT_TRUE(form_->OutputLabel->isVisible());
  EXPECT_EQ(form_->OutputLabel->text(), "Output: " + out);

  // While the second year iterates the live map shows the first, read there.
  form_->Results->Set_follow_interval(0);
  std::string shown_in_year_2;
  form_->at_messages = [&](int) {
    if (std::count(form_->statuses.begin(), form_->statuses.end(), "Loading...") == 3 &&
        form_->statuses.back() != "Loading..." && shown_in_year_2.empty())
      shown_in_year_2 = form_->Results->Maps()->Shown().title.toStdString();
  };
  Run_with(form_->RunButton);
  ASSERT_EQ(closer_->seen, std::vector<std::string>{"Finished | " + form_->statuses.back()});
  EXPECT_EQ(shown_in_year_2, "Land cover 2001");
  auto study_area_after = Files_in(".");
  study_area_after.erase("dialogs.seen");  // the test's own note of the dialogs
  EXPECT_EQ(study_area_after, study_area) << "the study folder is never written";
  for (const char* file : {"log.fil", "cov_all.1", "cov_all.2", "age.1", "age.2"})
    EXPECT_TRUE(File_exists(std::string("scenario/") + file)) << file;
  EXPECT_EQ(form_->Results->Maps()->Run().Outputs(), out);
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2002");
  // The initial map is the study area's.
  EXPECT_EQ(form_->Results->Maps()->Run().Years(Map_kind::land_cover), (std::vector<int>{0, 1, 2}));
  form_->LogButton->click();
  EXPECT_TRUE(form_->RichEdit1->toPlainText().contains("-- End of simulation at:"));

  std::filesystem::create_directory("other");
  ASSERT_TRUE(form_->Open_folder("other"));
  EXPECT_TRUE(form_->Output().Is_the_study_folder());
  EXPECT_FALSE(form_->OutputLabel->isVisible());
  EXPECT_EQ(form_->Results->Maps()->Run().Outputs(), ".");
}

// The study folder chosen as the output folder is the default, and the
// menu entry that returns to it is offered only while another is chosen.
TEST_F(OutputFolderTest, StudyFolderIsTheDefault) {
  Write_study_area();
  Open_window();
  EXPECT_FALSE(form_->StudyFolderOutput1->isEnabled());
  form_->Set_output_folder(QString::fromStdString(dir_.string()));
  EXPECT_TRUE(form_->Output().Is_the_study_folder());
  form_->Set_output_folder("scenario");
  EXPECT_TRUE(form_->StudyFolderOutput1->isEnabled());
  form_->StudyFolderOutput1->trigger();
  EXPECT_TRUE(form_->Output().Is_the_study_folder());
  EXPECT_FALSE(form_->OutputLabel->isVisible());
  Run_with(form_->RunButton);
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_FALSE(std::filesystem::exists("scenario"));
}

}  // namespace
}  // namespace tervano::testing
