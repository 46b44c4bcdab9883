#pragma once
#include <listwindow.h>

namespace sd {

class TFkehu_qvyu_add : public RecordDialog {
    Q_OBJECT
public:
    explicit TFkehu_qvyu_add(DataSet& ds, QWidget* parent = nullptr);
    DBEdit* DBEdit1;  // 区域
};

}  // namespace sd
