#pragma once
// The rights of one program function with its add/delete/edit checks.
#include <QObject>
#include <QString>

namespace prismara {

class Tx60Security : public QObject {
    Q_OBJECT
public:
    enum Tx60FuncTypes { ft_Unknown, ft_Form, ft_Report, ft_Proc };
    Q_ENUM(Tx60FuncTypes)

private:
    Q_PROPERTY(Tx60FuncTypes Func_type MEMBER Func_type)
    Q_PROPERTY(int Func_id MEMBER Func_id)
    Q_PROPERTY(QString Desc_a READ Desc_a WRITE setDesc_a)
    Q_PROPERTY(QString Desc_e READ Desc_e WRITE setDesc_e)
    Q_PROPERTY(bool ShowError MEMBER ShowError)
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)

public:
    explicit Tx60Security(QObject* owner = nullptr);

    Tx60FuncTypes Func_type = ft_Unknown;
    int Func_id = 0;
    bool ShowError = false;
    // Permission flags; all granted at creation.
    bool MayAdd = true;
    bool MayDelete = true;
    bool MayEdit = true;

    // The flag; when refused and ShowError is on, says so in the main
    // window's language.
    bool CanAdd() const;
    bool CanDelete() const;
    bool CanEdit() const;

    QString Desc_a() const { return descA_; }
    QString Desc_e() const { return descE_; }
    void setDesc_a(const QString& text) { descA_ = text; }
    void setDesc_e(const QString& text) { descE_ = text; }
    QString About() const;
    void setAbout(const QString&) {}

private:
    bool Check(bool allowed, const QString& arabic, const QString& english) const;

    QString descA_;
    QString descE_;
};

} // namespace prismara
