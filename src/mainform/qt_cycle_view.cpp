#include "mainform/qt_cycle_view.h"

#include <QInputDialog>
#include <QThread>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "mainform/mainwin.h"

namespace vtx {

template <class F>
void QtCycleView::Post(F action) {
    TMainWin* window = window_.data();
    if (!window) return;
    QMetaObject::invokeMethod(window, std::move(action), Qt::QueuedConnection);
}

template <class F>
void QtCycleView::Run(F action) {
    TMainWin* window = window_.data();
    if (!window) return;
    if (QThread::currentThread() == window->thread()) {
        action();
    } else {
        QMetaObject::invokeMethod(window, std::move(action), Qt::BlockingQueuedConnection);
    }
}

void QtCycleView::Log(std::string_view line) {
    if (!logVisible_) return;
    Post([w = window_, text = QString::fromUtf8(line.data(), static_cast<int>(line.size()))] {
        if (w) w->AppendLog(text);
    });
}

void QtCycleView::UpdateCounters() {
    Post([w = window_] { if (w) w->UpdateCounters(); });
}

void QtCycleView::RawSocketsUnavailable(const std::string& text) {
    Post([w = window_, t = QString::fromStdString(text)] {
        if (w) ShowMessage(w, t, kTitleSevereError, QMessageBox::Warning);
    });
}

void QtCycleView::SetText(CycleText which, const std::string& text) {
    Post([w = window_, which, t = QString::fromStdString(text)] { if (w) w->SetCycleText(which, t); });
}

void QtCycleView::SetBarMaximums(std::uint32_t refresh, std::uint32_t scan) {
    Post([w = window_, refresh, scan] { if (w) w->SetBarMaximums(refresh, scan); });
}

void QtCycleView::ShowEstimate(const std::string& text, EstimateColour colour) {
    Post([w = window_, t = QString::fromStdString(text), colour] { if (w) w->ShowEstimate(t, colour); });
}

void QtCycleView::SetEstimateVisible(bool visible) {
    Post([w = window_, visible] { if (w) w->SetEstimateVisible(visible); });
}

void QtCycleView::SetCycleControlsEnabled(bool enabled) {
    Post([w = window_, enabled] { if (w) w->SetCycleControlsEnabled(enabled); });
}

void QtCycleView::SetStopEnabled(bool enabled) {
    Post([w = window_, enabled] { if (w) w->SetStopEnabled(enabled); });
}

void QtCycleView::ClearLog() {
    Post([w = window_] { if (w) w->ClearLog(); });
}

void QtCycleView::PlaySound(std::string_view file) {
    Post([w = window_, f = QString::fromUtf8(file.data(), static_cast<int>(file.size()))] {
        if (w) w->PlaySound(f);
    });
}

void QtCycleView::SortKeyChanged(int oldKey, int newKey) {
    Post([w = window_, oldKey, newKey] { if (w) w->ShowSortKey(oldKey, newKey); });
}

void QtCycleView::UpdateSpectrum() {
    Post([w = window_] { if (w) w->SpectrumStep(); });
}

void QtCycleView::ShowTrapReport() {
    Post([w = window_] { if (w) w->ShowTrapReport(); });
}

void QtCycleView::ShowError(const std::string& text, int titleId) {
    Run([w = window_, t = QString::fromStdString(text), titleId] {
        if (w) ShowMessage(w, t, titleId, titleId ? QMessageBox::Critical : QMessageBox::NoIcon);
    });
}

std::optional<std::string> QtCycleView::AskSmtpUser(const std::string& current) {
    std::optional<std::string> answer;
    Run([w = window_, &answer, c = QString::fromStdString(current)] {
        if (!w) return;
        bool ok = false;
        const QString text = QInputDialog::getText(w, QStr(189), QStr(190), QLineEdit::Normal, c, &ok);
        if (ok) answer = text.toStdString();
    });
    return answer;
}

void QtCycleView::ProfileSaveFailed(const std::string& why) {
    Post([w = window_, t = QString::fromStdString(why)] {
        if (w) ShowMessage(w, t, kTitleError, QMessageBox::Warning);
    });
}

void QtCycleView::SetTrayAnimation(bool running) {
    Post([w = window_, running] { if (w) w->SetTrayAnimation(running); });
}

void QtCycleView::CycleEnded(bool completed) {
    Post([w = window_, completed] { if (w) w->CycleEnded(completed); });
}

}  // namespace vtx
