// Takes a picture of the main window after a completed run, for the README
// and the manual:
//   tervano_screenshot RUN_DIR DEMAND_FILE REGION_FILE PICTURE.png [VIEW [WIDTHxHEIGHT]]
// It runs the study area in RUN_DIR as a user would (both files selected in
// the lists, "Run Tervano" pressed, the "Finished" dialog closed), shows
// VIEW ("map", the default: the last year's land cover; "change": the
// change from the first to the last year; "charts"; "validation" (of the
// folder's validate.json); "prob-only": a probability-maps-only run after
// the full one; "main": "main.1" in the
// editor with its form view; "compare": the first and the last year side by
// side in the Compare tab, zoomed in on the middle of the maps;
// "compare-swipe" and "compare-change": the same over one another with the
// swipe, and their change; views joined by "+", such as "main+charts",
// together; "running": the window while the run works, a third of its
// years done, with "Large study area" ticked, after which the run is
// stopped; "output": the run written into RUN_DIR/scenario, the window's
// output folder; "ensemble:DIR": the ensemble folder DIR in its tab, and
// "minus-demand" beside it its envelope minus the demand) at the window's own size or
// WIDTHxHEIGHT, and saves what the screen shows of the window. Run it under an X server (Xvfb) for
// a real screen picture; elsewhere the window is drawn into the picture.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <clocale>
#include <cstdio>

#include "Main_source.h"
#include "controls.h"
#include "program.h"
#include "results_view.h"

namespace {

bool Select(QListWidget* list, const QString& name) {
  const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
  if (items.size() != 1) return false;
  list->setCurrentItem(items.first());
  return true;
}

void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::fputs(
        "Usage: tervano_screenshot RUN_DIR DEMAND_FILE REGION_FILE PICTURE.png [VIEW "
        "[WIDTHxHEIGHT]]\n",
        stderr);
    return 64;
  }
  const QString view = argc >= 6 ? QString::fromLocal8Bit(argv[5]) : QString("map");
  const QStringList size = argc == 7 ? QString::fromLocal8Bit(argv[6]).split('x') : QStringList();
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const QString picture = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[4]));
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot change into %s\n", argv[1]);
    return 1;
  }
  using namespace tervano;
  auto* window = new TForm1;
  window->Set_command_line({});
  if (size.size() == 2) window->resize(size[0].toInt(), size[1].toInt());
  Start_program(window);
  Wait(300);
  if (!Select(window->FileListBox2, QString::fromLocal8Bit(argv[2])) ||
      !Select(window->FileListBox1, QString::fromLocal8Bit(argv[3]))) {
    std::fputs("the demand or region file is not in the lists\n", stderr);
    return 1;
  }
  // Closes the "Finished" dialog once it shows.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
  });
  closer.start(200);
  const QStringList views = view.split('+');
  const bool running = views.contains("running");
  if (running) window->LargeBox->setChecked(true);
  if (views.contains("output")) window->Set_output_folder("scenario");
  QEventLoop run;
  QObject::connect(&window->Worker(), &Run_worker::Ended, &run, &QEventLoop::quit);
  QTimer year_watch;
  QObject::connect(&year_watch, &QTimer::timeout, [&] {
    if (window->YearBar->value() >= 33) run.quit();
  });
  if (running) year_watch.start(10);
  window->RunButton->click();
  if (window->Run_under_way()) run.exec();
  year_watch.stop();
  // "Calculate probability maps" after the full run, as a user presses it.
  if (views.contains("prob-only")) {
    window->calcprob->click();
    if (window->Run_under_way()) run.exec();
  }
  if (views.contains("change")) {
    const std::vector<int> years = window->Results->Maps()->Run().Years(Map_kind::land_cover);
    window->Results->Maps()->Select(Map_kind::change);
    if (!years.empty()) window->Results->Maps()->Set_change_from(years.front());
  }
  if (views.contains("charts")) window->Results->setCurrentWidget(window->Results->Charts());
  if (views.contains("validation"))
    window->Results->setCurrentWidget(window->Results->Validation());
  if (views.contains("main")) window->MainParametersButton->click();
  // "ensemble:DIR": the ensemble folder DIR opened as File > Open ensemble
  // folder... opens it; with "minus-demand" its envelope minus the demand.
  if (const QString ensemble = views.filter(QRegularExpression("^ensemble:")).value(0);
      !ensemble.isEmpty() && window->Open_ensemble(ensemble.mid(9)) &&
      views.contains("minus-demand"))
    window->Results->Ensemble()->Minus_demand()->setChecked(true);
  if (const QString compare = views.filter(QRegularExpression("^compare")).value(0);
      !compare.isEmpty()) {
    Map_comparison* comparison = window->Results->Comparison();
    window->Results->setCurrentWidget(comparison);
    Wait(200);
    Map_canvas* left = comparison->Left_canvas();
    const QPointF middle(left->width() / 2.0, left->height() / 2.0);
    QWheelEvent wheel(middle, left->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(left, &wheel);
    if (compare == "compare-swipe") comparison->Set_mode(Map_comparison::Mode::swipe);
    if (compare == "compare-change") comparison->Set_mode(Map_comparison::Mode::change);
  }
  Wait(500);

  QPixmap shot;
  if (QGuiApplication::platformName() == "xcb")
    shot = window->screen()->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(),
                                        window->frameGeometry().width(),
                                        window->frameGeometry().height());
  else
    shot = window->grab();
  const bool saved = shot.save(picture);
  if (window->Run_under_way()) {
    window->StopButton->click();
    run.exec();
  }
  closer.stop();
  Close_program();
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
    return 1;
  }
  return 0;
}
