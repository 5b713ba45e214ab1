#pragma once

#include "ui/TForm.h"

#include <QAbstractButton>
#include <QChar>
#include <QLineEdit>
#include <QObject>

#include <functional>

namespace ui {

// Shows what a handler let through in the error box. Called only from the
// catch of RunHandler.
void ShowHandlerError() noexcept;

// Runs one event handler. Whatever it lets through is shown in the error box
// here, so no exception ever unwinds into the toolkit's frames.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowHandlerError();
    }
}

// Reports every character typed into the edit box to the handler before the
// edit box itself handles it. The handler gets the character by reference;
// setting it to NUL keeps the key from the edit box.
void OnKeyPress(QLineEdit& edit, std::function<void(QChar&)> handler);

// The binders, one per kind of event: each passes the sender as the
// framework does and runs the handler through RunHandler.
template <typename Form>
void BindClick(QAbstractButton* button, Form* form, void (Form::*handler)(QObject*))
{
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [button, form, handler] { RunHandler([&] { (form->*handler)(button); }); });
}

template <typename Form>
void BindKeyPress(QLineEdit* edit, Form* form, void (Form::*handler)(QObject*, QChar&))
{
    OnKeyPress(*edit, [edit, form, handler](QChar& key) { RunHandler([&] { (form->*handler)(edit, key); }); });
}

template <typename Form>
void BindActivate(Form* form, void (Form::*handler)(QObject*))
{
    static_cast<TForm*>(form)->setOnActivate([form, handler] { RunHandler([&] { (form->*handler)(form); }); });
}

}  // namespace ui
