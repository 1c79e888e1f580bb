# -*- coding: utf-8 -*-
import os
def f(value='''doc'''):
    """docstring"""
    return value + 0x10 // 2  # 整数除算
/* not python */ (* also *)
print('it\'s')
