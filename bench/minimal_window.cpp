// The reference of the start-time benchmark: an empty Qt Widgets window of the launcher's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(540, 717);
    window.show();
    return application.exec();
}
