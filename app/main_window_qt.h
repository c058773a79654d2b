// The main window: title "Tintrack", a central area and a status bar. Creating it stamps the
// "Timestamp" setting, initialises the observers and illuminants and restores "Main Place";
// closing it saves the settings and then the placement.
#pragma once

#include <QMainWindow>

class QtHost;
struct WindowPlacement;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `host`, when given, shows its message boxes over this window and its texts in its status bar.
    explicit MainWindow(QtHost* host = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window maximised or normal, as the restored placement says.
    void show_as_placed();
    // The window's placement record: normal rectangle and show command.
    WindowPlacement placement() const;
    // True when a stored "Main Place" was accepted at creation.
    bool placement_restored() const { return placement_restored_; }

signals:
    // After the window has been painted for the first time.
    void first_shown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restore_placement();
    void show_colour_selection();
    void save_at_exit();

    QtHost* host_ = nullptr;
    int show_command_ = 1;
    bool placement_restored_ = false;
    bool saved_ = false;
    bool painted_ = false;
};
