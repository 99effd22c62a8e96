#include "mainform/qt_cycle_view.h"

#include "engine/netbios.h"

#include <QInputDialog>
#include <QThread>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "common/ui/socket_error_text.h"
#include "mainform/mainwin.h"

namespace vtx {

// The window is the context of every posted call: a call still queued when it is destroyed is
// dropped with it. The pointer itself never changes, so engine threads read it without a race.
template <class F>
void QtCycleView::Post(F action) {
    QMetaObject::invokeMethod(window_, std::move(action), Qt::QueuedConnection);
}

template <class F>
void QtCycleView::Run(F action) {
    if (QThread::currentThread() == window_->thread()) {
        action();
    } else {
        QMetaObject::invokeMethod(window_, std::move(action), Qt::BlockingQueuedConnection);
    }
}

void QtCycleView::Log(std::string_view line) {
    if (!logVisible_) return;
    Post([w = window_, text = QString::fromUtf8(line.data(), static_cast<int>(line.size()))] {
        w->AppendLog(text);
    });
}

void QtCycleView::UpdateCounters() {
    Post([w = window_] { w->UpdateCounters(); });
}

void QtCycleView::RawSocketsUnavailable(const SocketError& error) {
    Post([w = window_, t = RawSocketsUnavailableText(error)] {
        ShowMessage(w, t, kTitleSevereError, QMessageBox::Warning);
    });
}

void QtCycleView::SetText(CycleText which, const std::string& text) {
    Post([w = window_, which, t = QString::fromStdString(text)] { w->SetCycleText(which, t); });
}

void QtCycleView::SetBarMaximums(std::uint32_t refresh, std::uint32_t scan) {
    Post([w = window_, refresh, scan] { w->SetBarMaximums(refresh, scan); });
}

void QtCycleView::ShowEstimate(const std::string& text, EstimateColour colour) {
    Post([w = window_, t = QString::fromStdString(text), colour] { w->ShowEstimate(t, colour); });
}

void QtCycleView::SetEstimateVisible(bool visible) {
    Post([w = window_, visible] { w->SetEstimateVisible(visible); });
}

void QtCycleView::SetCycleControlsEnabled(bool enabled) {
    Post([w = window_, enabled] { w->SetCycleControlsEnabled(enabled); });
}

void QtCycleView::SetStopEnabled(bool enabled) {
    Post([w = window_, enabled] { w->SetStopEnabled(enabled); });
}

void QtCycleView::ClearLog() {
    Post([w = window_] { w->ClearLog(); });
}

void QtCycleView::PlaySound(std::string_view file) {
    Post([w = window_, f = QString::fromUtf8(file.data(), static_cast<int>(file.size()))] {
        w->PlaySound(f);
    });
}

void QtCycleView::SortKeyChanged(int oldKey, int newKey) {
    Post([w = window_, oldKey, newKey] { w->ShowSortKey(oldKey, newKey); });
}

void QtCycleView::UpdateSpectrum() {
    Post([w = window_] { w->SpectrumStep(); });
}

void QtCycleView::ShowTrapReport() {
    Post([w = window_] { w->ShowTrapReport(); });
}

void QtCycleView::ShowError(const std::string& text, int titleId) {
    Run([w = window_, t = QString::fromStdString(text), titleId] {
        ShowMessage(w, t, titleId, titleId ? QMessageBox::Critical : QMessageBox::NoIcon);
    });
}

std::optional<std::string> QtCycleView::AskSmtpUser(const std::string& current) {
    std::optional<std::string> answer;
    Run([w = window_, &answer, c = QString::fromStdString(current)] {
        bool ok = false;
        const QString text = QInputDialog::getText(w, QStr(189), QStr(190), QLineEdit::Normal, c, &ok);
        if (ok) answer = text.toStdString();
    });
    return answer;
}

void QtCycleView::ReportStepFailed(const std::string& why) {
    Post([w = window_, t = QString::fromStdString(why)] { w->ReportStepFailed(t); });
}

void QtCycleView::ProfileSaveFailed(const std::string& why) {
    Post([w = window_, t = QString::fromStdString(why)] { w->ProfileSaveFailed(t); });
}

void QtCycleView::HardwareRecordsSaveFailed(const std::string& why) {
    Post([w = window_, t = QString::fromStdString(why)] { w->HardwareRecordsSaveFailed(t); });
}

void QtCycleView::SetTrayAnimation(bool running) {
    Post([w = window_, running] { w->SetTrayAnimation(running); });
}

void QtCycleView::NbtSummaryArrived(Ipv4 source, const NbtSummary& summary) {
    Post([w = window_, source, summary] { w->NbtAnswer(source, summary); });
}

void QtCycleView::CycleEnded(bool completed) {
    Post([w = window_, completed] { w->CycleEnded(completed); });
}

}  // namespace vtx
