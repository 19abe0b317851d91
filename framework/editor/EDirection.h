// Which way a control works or its frames run: up-down or left-right.
#pragma once

enum EDirection
{
  kVertical = 0,
  kHorizontal = 1
};
