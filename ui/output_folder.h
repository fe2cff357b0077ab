// The folder a run from the window writes into: the study area folder (the
// current directory) unless the user has chosen another. The window's
// results views read the run from there.
#pragma once

#include <QString>
#include <string>

namespace tervano {

class Output_folder {
 public:
  // A folder of the user's choice; the study folder itself, or "", is the
  // study folder.
  void Choose(const QString& folder);
  void Use_the_study_folder() { folder_.clear(); }
  bool Is_the_study_folder() const { return folder_.isEmpty(); }

  // The whole path of the folder ("" for the study folder), as the views
  // take a run's own output folder.
  const QString& Folder() const { return folder_; }
  // Where the folder dialog opens.
  QString Path() const { return folder_.isEmpty() ? QStringLiteral(".") : folder_; }
  // A file of the run there ("log.fil").
  QString File(const QString& name) const;
  // The run request's output folder: "" for the study folder.
  std::string For_the_request() const;
  // For the status bar: "Output: /path".
  QString Description() const;

 private:
  QString folder_;  // absolute; "" for the study folder
};

}  // namespace tervano
