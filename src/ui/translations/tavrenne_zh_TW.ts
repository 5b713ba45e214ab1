<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ErrorBox</name>
    <message>
        <source>Out of memory</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation>未預期的錯誤</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Text to hash</source>
        <extracomment>What a screen reader calls the edit box</extracomment>
        <translation>要計算雜湊的文字</translation>
    </message>
    <message>
        <source>Hash codes</source>
        <extracomment>What a screen reader calls the list of code lines</extracomment>
        <translation>雜湊碼</translation>
    </message>
</context>
<context>
    <name>ui::TListBox</name>
    <message numerus="yes">
        <source>%n characters</source>
        <extracomment>The length of a long line, which a screen reader is given only the ends of.</extracomment>
        <translation>
            <numerusform>%n 個字元</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 empty</source>
        <extracomment>Spoken when the list is emptied; %1 is the list&apos;s name, &quot;Hash codes&quot;.</extracomment>
        <translation>%1為空</translation>
    </message>
    <message numerus="yes">
        <source>%n times</source>
        <extracomment>How many of one character a screen reader is told of at once, as in &quot;[TAB 600 times]&quot;.</extracomment>
        <translation>
            <numerusform>%n 次</numerusform>
        </translation>
    </message>
</context>
</TS>
