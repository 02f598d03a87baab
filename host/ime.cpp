/*
 * Keeps the input-method state in file-scope variables. ime_disable and ime_enable set and clear
 * the off flag together with the registered hook; ime_reapply and the open and close calls touch
 * only open_status, and the conversion bits are kept apart.
 */
#include "host/ime.h"

#include "host/message_pump.h"

namespace r72 {

namespace {

bool off_flag = false;
bool hook_installed = false;
uint32_t conversion = 0;
bool open_status = false;

}  // namespace

void ime_disable()
{
    off_flag = true;
    open_status = false;
    AddWndPorc(ime_notify_hook);
    hook_installed = true;
}

void ime_reapply()
{
    if (off_flag)
        open_status = false;
}

void ime_enable()
{
    off_flag = false;
    RemoveWndPorc(ime_notify_hook);
    hook_installed = false;
}

bool ime_off() { return off_flag; }

bool ime_hook_installed() { return hook_installed; }

int ime_notify_hook(const WindowMessage& message)
{
    return message.id == wm::ime_notify && (message.wparam == 1 || message.wparam == 2) ? 1 : 0;
}

uint32_t ime_get_conversion() { return conversion; }

void ime_set_conversion(uint32_t mode)
{
    // Only the bits in ime_conversion_bits change: conversion 0x10 with mode 0xFF becomes 0x1B.
    conversion = (conversion & ~ime_conversion_bits) | (mode & ime_conversion_bits);
}

void ime_open() { open_status = true; }
void ime_close() { open_status = false; }
bool ime_is_open() { return open_status; }

}  // namespace r72
