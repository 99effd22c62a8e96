#pragma once
// The interactive list exports: the save dialog of each format and the list of a tree widget
// as the writers take it.

#include <QString>

#include <functional>

#include "export/list_writers.h"

class QMenu;
class QTreeWidget;
class QWidget;

namespace vtx {

// The save dialog of the format ("Export as ..."), then the file; a failure is told. False when
// nothing was written.
bool ExportListInteractively(QWidget* parent, ListFormat format, const ExportList& list, const XmlNames& names,
                             const IconBitmaps& icons = {});

// The columns (captions, alignment of the header) and rows of a one-level tree widget.
ExportList ListFromTree(const QTreeWidget& tree);

// The six items of an "Esporta Elenco come" menu, each exporting what `list` gives at the time.
void AddListExportItems(QMenu* menu, QWidget* parent, std::function<ExportList()> list, const XmlNames& names);

}  // namespace vtx
