// The calibration dialogue's windows on Qt: the non-modal information window ("InfoBox") and the
// number input dialog.
#pragma once

#include "device/device_dialogs.h"

#include <QDialog>
#include <QPointer>

class QWidget;

class QtDeviceDialogs : public DeviceDialogs {
public:
    explicit QtDeviceDialogs(QWidget* parent) : parent_(parent) {}
    ~QtDeviceDialogs() override;

    void info_box_open(std::string_view text, std::string_view title) override;
    void info_box_close() override;
    bool input_text(std::string_view caption, std::string_view prompt, std::string& value) override;

    // The open information window, or nullptr.
    QDialog* info_box() const { return info_.data(); }

private:
    QWidget* parent_;
    QPointer<QDialog> info_;
};
