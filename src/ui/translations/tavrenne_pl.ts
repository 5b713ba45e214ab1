<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>ErrorBox</name>
    <message>
        <source>Out of memory</source>
        <translation>Brak pamięci</translation>
    </message>
    <message>
        <source>Unexpected error</source>
        <translation>Nieoczekiwany błąd</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Text to hash</source>
        <extracomment>What a screen reader calls the edit box</extracomment>
        <translation>Tekst do haszowania</translation>
    </message>
    <message>
        <source>Hash codes</source>
        <extracomment>What a screen reader calls the list of code lines</extracomment>
        <translation>Kody hash</translation>
    </message>
</context>
<context>
    <name>ui::TListBox</name>
    <message numerus="yes">
        <source>%n characters</source>
        <extracomment>The length of a long line, which a screen reader is given only the ends of.</extracomment>
        <translation>
            <numerusform>%n znak</numerusform>
            <numerusform>%n znaki</numerusform>
            <numerusform>%n znaków</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 empty</source>
        <extracomment>Spoken when the list is emptied; %1 is the list&apos;s name, &quot;Hash codes&quot;.</extracomment>
        <translation>%1: lista jest pusta</translation>
    </message>
    <message numerus="yes">
        <source>%n times</source>
        <extracomment>How many of one character a screen reader is told of at once, as in &quot;[TAB 600 times]&quot;.</extracomment>
        <translation>
            <numerusform>%n raz</numerusform>
            <numerusform>%n razy</numerusform>
            <numerusform>%n razy</numerusform>
        </translation>
    </message>
</context>
</TS>
